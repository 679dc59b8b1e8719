// reser_tables: the cursors a reservation's save writes, found by alias in the form's data
// session, in the order they are written inside the one transaction: the head first, the
// counters twelfth (a drawn number is stored at once, before the transaction, so the
// counter cursor holds nothing then), the stay history of the shared guest file
// fourteenth.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::reservation {

struct reser_tables {
    static constexpr int count = 16;
    // s_reser, s_reser_p, s_reser_hq, s_reser_bo, s_dates, s_spool, s_reser_d, s_reser_cr,
    // s_reser_pr, s_journal, s_jhead, c_number, s_reser_a, s_guest_st, s_reser_pa,
    // s_attrevent
    static const std::array<QString, count>& aliases();
    // The order each is kept in while the form works (s_guest_st, s_jhead and s_journal
    // "ident", the others "lkey").
    static const QString& order_of(int i);

    // The cursors open under the aliases (db::errc::not_found naming the first missing).
    explicit reser_tables(db::session& s);
    // Opens the aliases the session lacks, buffered by table, in their orders; leaves the
    // cursors that are open as they stand. For a host that opens its tables itself.
    static void open(db::session& s);

    std::array<db::cursor*, count> c{};
    db::cursor& operator[](int i) const { return *c[size_t(i)]; }
    db::cursor& at(const QString& alias) const;  // one of the sixteen
    db::cursor& head() const { return *c[0]; }
    db::cursor& paths() const { return *c[1]; }
    // In write order, for nelvbtns::hooks::saved_tables and session::save.
    std::vector<db::cursor*> in_order() const;

    // The reservation head `ident` of `house` is stored (what the session's buffers hold
    // aside).
    static bool head_stored(db::session& s, const framework::house_key& house, const QString& ident);
    // The stored head's days (a date-time field read as its date), nights and persons.
    struct head_span {
        QString ident;
        xbase::date arrival, departure;
        xbase::decimal nights, number;
    };
    // The stored room-type use of the room booking of path `position` in `room` (9
    // characters); nullopt when the booking is not stored, an empty text where it holds none.
    static std::optional<QString> stored_rtypeused(db::session& s, const framework::house_key& house, const QString& ident,
                                                   int position, const QString& room);
    // The stored head's colours and match code; nullopt when it is not stored.
    struct head_look {
        long long bgcolor = 0, fgcolor = 0;
        QString match1;
    };
    static std::optional<head_look> stored_look(db::session& s, const framework::house_key& house, const QString& ident);
    // The stored path's arrival and departure days; nullopt when it is not stored.
    static std::optional<std::pair<xbase::date, xbase::date>> stored_path_days(db::session& s, const framework::house_key& house,
                                                                               const QString& ident, const xbase::decimal& position);
    // The head `ident` of `house` as stored; nullopt when it is not.
    static std::optional<head_span> stored_span(db::session& s, const framework::house_key& house, const QString& ident);
    // The stored heads of `house` whose stay touches [from, to] (departure not
    // before `from`, arrival not after `to`), in no particular order.
    static std::vector<head_span> stored_spans(db::session& s, const framework::house_key& house, const xbase::datetime& from,
                                               const xbase::datetime& to);
};

}  // namespace engines::reservation
