/*
 * Counts free beds per night and free units per type for one request: capacity from the room
 * groups, zero on closed nights, less the nightly totals and the allotments, plus the request's
 * own stored rows; the beds it asks for come off the free beds. count wraps count_within in a read
 * transaction; a caller of count_within holds one itself, so that its reads see the same state.
 * The order matters, as the closings overwrite and the steps after them add or subtract.
 */
#include "free_count_floor.h"

#include <algorithm>

namespace bench {

raw_stay_counts::raw_stay_counts(const QString& var, const std::vector<bool>& in_beds)
    : db_(var), groups_(db_.handle()), in_beds_(in_beds)
{
    closed_ = db_.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
    totals_ = db_.prepare("SELECT regdate, bg + be, g1 + e1, g2 + e2, g3 + e3, g4 + e4, g5 + e5, g6 + e6, g7 + e7, g8 + e8 "
                          "FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
    allot_ = db_.prepare("SELECT regdate, guest_r, SUM(beds), SUM(rt1), SUM(rt2), SUM(rt3), SUM(rt4), SUM(rt5), SUM(rt6), "
                         "SUM(rt7), SUM(rt8) FROM s_reser_d INDEXED BY s_reser_d__allot WHERE quota = '0' AND _del = 0 "
                         "AND org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 GROUP BY regdate, guest_r "
                         "ORDER BY regdate, guest_r");
    // Uses ?3 and ?4 for the window like the others, so that bind serves all four statements, and
    // ?5 for the request's ident.
    own_ = db_.prepare("SELECT regdate, beds, rt1, rt2, rt3, rt4, rt5, rt6, rt7, rt8 FROM s_reser_d WHERE _del = 0 AND org = ?1 "
                       "AND firm = ?2 AND ident = ?5 AND position = 1 AND regdate BETWEEN ?3 AND ?4");
}

raw_figures raw_stay_counts::count(const raw_request& r)
{
    raw_figures out;
    db_.in_read_transaction([&] { out = count_within(r); });
    return out;
}

raw_figures raw_stay_counts::count_within(const raw_request& r)
{
    raw_figures out;
    const size_t n = size_t(r.nights);
    out.free.assign(n, 0);
    out.types.assign(n * types, 0);
    for (const kept_room_groups::group& g : groups_.of(r.org, r.firm)) {
        for (size_t k = 0; k < n; ++k) {
            const long long d = r.first + (long long)k;
            if ((g.from != 0 && d < g.from) || (g.to != 0 && d > g.to))
                continue;
            out.free[k] += g.beds * 1000;
            if (g.rt >= 1 && g.rt <= types)
                out.types[k * types + size_t(g.rt - 1)] += (in_beds_[size_t(g.rt - 1)] ? g.beds : g.rooms) * 1000;
        }
    }
    bind(closed_, r, false);
    while (sqlite3_step(closed_) == SQLITE_ROW) {
        const long long from = sqlite3_column_int64(closed_, 0), to = sqlite3_column_int64(closed_, 1);
        for (size_t k = 0; k < n; ++k) {
            const long long d = r.first + (long long)k;
            // Zeroed before bookings are taken off, so 2000 booked on a closed night bring its
            // figure to -2000.
            if (from <= d && (to == 0 || d <= to)) {
                out.free[k] = 0;
                std::fill_n(out.types.begin() + long(k * types), types, 0);
            }
        }
    }
    // booked beds and room-type units are thousandths, as the figures
    const auto take = [&](sqlite3_stmt* st, long long sign) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The statements select only nights of the window, which keeps k below n.
            const size_t k = size_t(sqlite3_column_int64(st, 0) - r.first);
            out.free[k] += sign * sqlite3_column_int64(st, 1);
            for (int t = 0; t < types; ++t)
                out.types[k * types + size_t(t)] += sign * sqlite3_column_int64(st, 2 + t);
        }
    };
    bind(totals_, r, true);
    take(totals_, -1);
    // The request's stored rows are given back before its new beds are taken: capacity 10000,
    // totals 6000, own rows 2000 and a request of 3000 leave 10000 - 6000 + 2000 - 3000 = 3000.
    bind(own_, r, true);
    take(own_, +1);
    // open allotments (none in this house, but read as the engine reads them)
    bind(allot_, r, true);
    while (sqlite3_step(allot_) == SQLITE_ROW) {
        const size_t k = size_t(sqlite3_column_int64(allot_, 0) - r.first);
        out.free[k] -= sqlite3_column_int64(allot_, 2);
        for (int t = 0; t < types; ++t)
            out.types[k * types + size_t(t)] -= sqlite3_column_int64(allot_, 3 + t);
    }
    for (size_t k = 0; k < n; ++k)
        out.free[k] -= r.beds;
    return out;
}

void raw_stay_counts::bind(sqlite3_stmt* st, const raw_request& r, bool window)
{
    // Binding fails on a statement that has been stepped and not reset, so the reset comes first.
    // SQLITE_STATIC keeps pointers into the request, which has to stay alive and unchanged until
    // the stepping is done.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, r.org.constData(), int(r.org.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, r.firm.constData(), int(r.firm.size()), SQLITE_STATIC);
    if (window) {
        sqlite3_bind_int64(st, 3, r.first);
        sqlite3_bind_int64(st, 4, r.first + r.nights - 1);
    }
    if (sqlite3_bind_parameter_count(st) >= 5)
        sqlite3_bind_text(st, 5, r.ident.constData(), int(r.ident.size()), SQLITE_STATIC);
}

}  // namespace bench
