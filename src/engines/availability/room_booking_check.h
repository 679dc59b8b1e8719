// room_booking_check: no bed is booked twice. Each workstation allocates from what it read
// when it built its room work cursor, so two of them (or a workstation and the booking
// import) can pick the same last bed. The rule therefore runs before every commit of a
// session that carries it (install: the programs give it to every data session), re-reads
// inside the transaction every room and night that the transaction's rows touch, and refuses
// the whole save as an update conflict when the room would hold more than its beds and spare
// beds (counted as the room grid counts them: a part of a bed takes the bed) or a bed number
// would be held twice. A reservation whose overbooking is allowed (`overbook`) may fill its
// rooms beyond their beds, never hold a bed number twice. Touched are the
// rooms of a new or grown booking (more beds, other bed numbers, another room, recalled) and
// every room of a stay whose counted nights grew or moved (a longer stay adds day rows and
// changes no booking row). The caller redoes its allocation.
#pragma once

#include <set>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class room_booking_check {
public:
    struct clash {
        QString room;
        int bed = 0;        // the first bed beyond the room's capacity, or the bed held twice
        xbase::date night;
        QString text() const;
    };

    // The rule's name in a trigger set (db::trigger_set::has_rule).
    static const QString rule_name;
    // Adds the rule to `rules` (before-commit, over s_reser_hq and s_reser_d).
    static void install(db::trigger_set& rules);
    // The rule itself: throws db::error (errc::conflict naming room, bed and night) on the
    // first clash the event's rows lead to.
    static void verify(const db::commit_event& ev);

    // Saves `cursors` (one of them the room bookings, `bookings`) in one transaction, as
    // session::save does in a session carrying the rule (errc::usage in one without it).
    // With `noroomcheck` the capacity of the rooms is not tested (the explicit override of
    // an allocation made without counting other bookings); bed numbers still are.
    // Throws db::error (errc::conflict naming room, bed and night on a clash); the
    // buffers then stay as they were.
    static void save(db::session& s, const std::vector<db::cursor*>& cursors, db::cursor& bookings,
                     bool noroomcheck = false);

    // The same waiver for the saves made while it lives, for a caller whose save runs
    // through a form's button bar (a room move that books without counting other bookings).
    // Bed numbers are still checked. Throws errc::usage in a session without the rule.
    class capacity_override {
    public:
        explicit capacity_override(db::session& s);
        ~capacity_override();
        capacity_override(const capacity_override&) = delete;
        capacity_override& operator=(const capacity_override&) = delete;

    private:
        db::session& s_;
        bool on_;
    };

    // The error is this rule's refusal (a room over its beds or a bed number held twice).
    static bool is_clash(const db::error& e);

    // Bed numbers of a room booking's info text, in their order: "1".."9" one digit, a "/"
    // and two digits "10".."99"; other characters are skipped.
    static std::vector<int> bed_numbers(const QString& info);

    // The first clash of the stored room bookings of `room` on the nights of the stay
    // segment `ident`/`position` (all of them when the first is found), or none.
    static std::vector<clash> check(db::session& s, const framework::house_key& house, const QString& room,
                                    const QString& ident, long long position, bool noroomcheck);

private:
    // The same on the segment's counted nights `nights` (not empty) in a room of `capacity`
    // beds (-1: not in the room table).
    static std::vector<clash> check_nights(db::session& s, const framework::house_key& house, const QString& room,
                                           const std::set<xbase::date>& nights, long long capacity, bool noroomcheck);
};

}  // namespace engines::availability
