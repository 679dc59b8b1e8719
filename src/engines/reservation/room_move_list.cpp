/*
 * Reads the bookings of one room in a single joined query and picks the candidates while the rows
 * arrive. The query narrows by house and room only; the period and the fixed flag are tested in
 * the row callback. What passes is collected by value and sorted at the end, so the result no
 * longer depends on the session.
 */
#include "engines/reservation/room_move_list.h"

#include <algorithm>

#include "platform/db/session.h"
#include "platform/xbase/value.h"

namespace engines::reservation {

std::vector<move_candidate> move_candidates(db::session& s, const framework::house_key& house, const QString& room,
                                            const xbase::date& from, const xbase::date& to, bool omit_fix)
{
    std::vector<move_candidate> rows;
    // The range is applied to the stay's nights (a stay overlaps when it has a night in it).
    s.read_rows(QStringLiteral("SELECT h.ident, h.position, h.fix, h.beds, h.bfill, h.checkio, p.arrival, p.departure, r.reg, r.match1 "
                               "FROM s_reser_hq h "
                               "JOIN s_reser_p p ON p.org = h.org AND p.firm = h.firm AND p.ident = h.ident AND p.position = h.position "
                               "JOIN s_reser r ON r.org = h.org AND r.firm = h.firm AND r.ident = h.ident "
                               "WHERE h.org = ? AND h.firm = ? AND h.room = ?"),
                {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(room)}, [&](const std::vector<xbase::value>& v) {
                    move_candidate r;
                    r.ident = v[0].text();
                    r.position = v[1].number().to_int();
                    r.fix = v[2].is_logical() && v[2].logical();
                    r.beds = v[3].number();
                    r.bfill = v[4].number();
                    r.checkio = v[5].text();
                    // A value that is not a datetime becomes an empty one: an empty arrival drops
                    // the booking below, an empty departure leaves the stay open-ended.
                    r.arrival = v[6].is_datetime() ? v[6].as_datetime() : xbase::datetime();
                    r.departure = v[7].is_datetime() ? v[7].as_datetime() : xbase::datetime();
                    r.reg = v[8].text();
                    r.match1 = v[9].text();
                    const xbase::date a = r.arrival.to_date(), d = r.departure.to_date();
                    // The departure day is no night of the stay, while `to` itself counts. A stay
                    // from the 10th to the 12th has the nights 10 and 11: a period starting on the
                    // 12th misses it, one ending on the 10th finds it.
                    const bool overlaps = !a.empty() && !(to < a) && (d.empty() || from < d);
                    if (overlaps && !(omit_fix && r.fix))
                        rows.push_back(r);
                    return true;
                });
    std::sort(rows.begin(), rows.end(), [](const move_candidate& a, const move_candidate& b) {
        // Arrivals compare with their time of day. Ident and position break ties, because
        // std::sort keeps no order among equals.
        if (!(a.arrival == b.arrival))
            return a.arrival < b.arrival;
        if (a.ident != b.ident)
            return a.ident < b.ident;
        return a.position < b.position;
    });
    return rows;
}

}  // namespace engines::reservation
