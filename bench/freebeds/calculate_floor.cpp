/*
 * Computes the free figure of each night in a window in two ways, each on its own connection and
 * in one read transaction. Both start from capacity, which adds up the room groups valid on a
 * night and zeroes closed nights, then take off what is held. from_totals subtracts the nightly
 * sums and, by merging two reads sorted alike, whatever part of a holder's allotment its bookings
 * leave open. from_walk sums the day rows, one guest number on one night at a time.
 */
#include "calculate_floor.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace bench {

calculate_floor::plan_connection::plan_connection(const QString& file) : db(file), groups(db.handle())
{
    closed = db.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
}

calculate_floor::calculate_floor(const QString& file) : by_totals_(file), by_walk_(file)
{
    raw_db& db = by_totals_.db;
    totals_ = db.prepare("SELECT regdate, bg + be FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
    // The holders' netting as two range reads in the same order, merged: the allotment rows
    // through their partial index, the holders' bookings from their kept sums.
    allot_ = db.prepare(
        "SELECT regdate, guest_r, SUM(beds) FROM s_reser_d INDEXED BY s_reser_d__allot WHERE quota = '0' AND _del = 0"
        " AND org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 AND NOT ((qdays <> 0 OR qhours <> 0)"
        " AND (regdate - qdays < ?5 OR (regdate - qdays = ?5 AND qhours <= ?6))) GROUP BY regdate, guest_r ORDER BY regdate, guest_r");
    holds_ = db.prepare("SELECT regdate, guest_r, bg FROM _hq_night_holders WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4"
                        " ORDER BY regdate, guest_r");
    // The sort puts the rows of one night and guest number next to each other, which from_walk
    // needs to close a group when either changes.
    walk_ = by_walk_.db.prepare("SELECT regdate, guest_r, quota, reduce_q, qdays, qhours, beds FROM s_reser_d WHERE _del = 0 AND org = ?1"
                                " AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 ORDER BY _del, org, firm, regdate, guest_r, quota, ident, position");
}

std::vector<long long> calculate_floor::from_totals(const QByteArray& firm, bool rooms, long long first, int nights, long long today, int hour)
{
    std::vector<long long> free;
    by_totals_.db.in_read_transaction([&] {
        free = capacity(by_totals_, firm, rooms, first, nights);
        bind(totals_, firm, first, nights);
        while (sqlite3_step(totals_) == SQLITE_ROW)
            free[size_t(sqlite3_column_int64(totals_, 0) - first)] -= sqlite3_column_int64(totals_, 1);
        // The statements are kept between calls, and SQLite refuses to bind one that has been
        // stepped and not reset.
        sqlite3_reset(totals_);
        bind(allot_, firm, first, nights);
        sqlite3_bind_int64(allot_, 5, today);
        sqlite3_bind_int(allot_, 6, hour);
        bind(holds_, firm, first, nights);
        // the holders' read starts at the first open allotment row: none, no holder read
        bool started = false, more = false;
        while (sqlite3_step(allot_) == SQLITE_ROW) {
            if (!started) {
                started = true;
                more = sqlite3_step(holds_) == SQLITE_ROW;
            }
            const long long d = sqlite3_column_int64(allot_, 0);
            const char* guest = reinterpret_cast<const char*>(sqlite3_column_text(allot_, 1));
            // Places the current holders' row against the allotment row, by night and then by
            // guest number; this has to agree with the ORDER BY of both statements, or the merge
            // would miss matches.
            auto against = [&] {
                const long long hd = sqlite3_column_int64(holds_, 0);
                return hd != d ? (hd < d ? -1 : 1) : std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(holds_, 1)), guest);
            };
            while (more && against() < 0)
                more = sqlite3_step(holds_) == SQLITE_ROW;
            const long long booked = more && against() == 0 ? sqlite3_column_int64(holds_, 2) : 0;
            // Only the unfilled part is taken off here: an allotment of 4000 with 1500 booked
            // takes 2500, one with 5000 booked takes nothing.
            free[size_t(d - first)] -= std::max<long long>(0, sqlite3_column_int64(allot_, 2) - booked);
        }
        sqlite3_reset(allot_);
        sqlite3_reset(holds_);
    });
    return free;
}

std::vector<long long> calculate_floor::from_walk(const QByteArray& firm, bool rooms, long long first, int nights, long long today, int hour)
{
    std::vector<long long> free;
    by_walk_.db.in_read_transaction([&] {
        free = capacity(by_walk_, firm, rooms, first, nights);
        bind(walk_, firm, first, nights);
        // A night of -1 means that no group is open yet.
        long long night = -1, q = 0, g = 0, n = 0;
        std::string guest;
        auto close = [&] {
            // With q 4000, g 1500 and n 1000 the night loses 5000: bookings against the allotment
            // lie within it and add to the loss only once they exceed it.
            if (night >= 0)
                free[size_t(night - first)] -= n + std::max(q, g);
            q = g = n = 0;
        };
        while (sqlite3_step(walk_) == SQLITE_ROW) {
            const long long d = sqlite3_column_int64(walk_, 0);
            const char* gr = reinterpret_cast<const char*>(sqlite3_column_text(walk_, 1));
            if (d != night || guest != gr) {
                close();
                night = d;
                guest = gr;
            }
            const long long beds = sqlite3_column_int64(walk_, 6);
            if (sqlite3_column_text(walk_, 2)[0] == '0') {
                const long long qd = sqlite3_column_int64(walk_, 4), qh = sqlite3_column_int64(walk_, 5);
                const long long release = d - qd;
                // With neither days nor hours an allotment is never released. Otherwise, for night
                // 100 with qd 3 and qh 18, release is 97: on day 97 it still counts at hour 17 and
                // is skipped from hour 18 on.
                if ((qd != 0 || qh != 0) && (release < today || (release == today && qh <= hour)))
                    continue;
                q += beds;
            } else if (sqlite3_column_text(walk_, 3)[0] == 'N') {
                n += beds;
            } else {
                g += beds;
            }
        }
        // The loop closes a group only when the next begins, so the last is closed here; without
        // rows night is still -1 and nothing is taken off.
        close();
        sqlite3_reset(walk_);
    });
    return free;
}

void calculate_floor::bind(sqlite3_stmt* st, const QByteArray& firm, long long first, int nights)
{
    sqlite3_bind_text(st, 1, "001", 3, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, firm.constData(), int(firm.size()), SQLITE_TRANSIENT);
    // The closings' statement has two parameters and gets no window. BETWEEN includes both ends,
    // hence the - 1: 7 nights from day 100 end at 106.
    if (sqlite3_bind_parameter_count(st) >= 4) {
        sqlite3_bind_int64(st, 3, first);
        sqlite3_bind_int64(st, 4, first + nights - 1);
    }
}

std::vector<long long> calculate_floor::capacity(plan_connection& c, const QByteArray& firm, bool rooms, long long first, int nights)
{
    std::vector<long long> cap(size_t(nights), 0);
    for (const kept_room_groups::group& g : c.groups.of("001", firm)) {
        const long long add = (rooms ? g.rooms : g.beds) * 1000;
        for (int k = 0; k < nights; ++k) {
            const long long d = first + k;
            if ((g.from == 0 || g.from <= d) && (g.to == 0 || d <= g.to))
                cap[size_t(k)] += add;
        }
    }
    // Closings come after the groups, since they overwrite the sum and a later addition would
    // reopen the night. An end of 0 leaves a closing open-ended.
    bind(c.closed, firm, first, nights);
    while (sqlite3_step(c.closed) == SQLITE_ROW) {
        const long long from = sqlite3_column_int64(c.closed, 0), to = sqlite3_column_int64(c.closed, 1);
        for (int k = 0; k < nights; ++k) {
            const long long d = first + k;
            if (from <= d && (to == 0 || d <= to))
                cap[size_t(k)] = 0;
        }
    }
    sqlite3_reset(c.closed);
    return cap;
}

}  // namespace bench
