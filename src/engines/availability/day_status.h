// day_status: the day entries of s_rstatus the room plan's day dialogs keep: a room's preset
// gender ("G") and the house's note of the day ("H", room blank). A range of days is written
// in one transaction, so it is stored whole or not at all; each entry is forced over what
// another workstation wrote to it meanwhile (the later write wins), and an entry is never
// removed.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class day_status {
public:
    // Days of the dialogs' range: from `first` to `last`, or `first` alone when `last` is
    // empty or before it.
    static long long days(const xbase::date& first, const xbase::date& last);
    // The last day the range reaches.
    static xbase::date last_day(const xbase::date& first, const xbase::date& last);

    // The stored gender of `room` on `day`; 0 when there is no entry.
    static int gender(db::session& s, const framework::house_key& house, const QString& room, const xbase::date& day);
    // The stored house note of `day`; empty when there is none.
    static QString note(db::session& s, const framework::house_key& house, const xbase::date& day);
    // The stored genders of the period `first` .. `last`, by room (right-trimmed): each entry's
    // day as its distance from `first` and its code.
    static std::map<QString, std::vector<std::pair<int, int>>> genders(db::session& s, const framework::house_key& house,
                                                                     const xbase::date& first, const xbase::date& last);
    // The stored house notes of the period that are not empty, by day.
    static std::map<xbase::date, QString> notes(db::session& s, const framework::house_key& house, const xbase::date& first,
                                                const xbase::date& last);

    // Sets the gender of `room` (a code 1..6; 4 = none) on every day of the range. Throws
    // db::error when the range could not be stored; nothing is then written.
    static void write_gender(db::session& s, const framework::house_key& house, const QString& room,
                             const xbase::date& first, const xbase::date& last, int sex, const QString& user);
    // Sets the house note on every day of the range; with `append` a stored note that is not
    // empty keeps its text and takes the new one on a line of its own below it.
    static void write_note(db::session& s, const framework::house_key& house, const xbase::date& first,
                           const xbase::date& last, const QString& text, bool append, const QString& user);

    // The alias the entries are written through (opened on demand in the caller's session).
    static const QString alias;
};

}  // namespace engines::availability
