/*
 * Counts free units and open allotment per night and column by walking the day rows of a window.
 * select sets the columns read and prepares the statement, so it has to run before count or read.
 * count fills free from capacity, then gathers the rows of one guest number on one night and
 * settles them together, which works because the rows arrive sorted by night and guest number.
 * Results are flat arrays, night by night, which answer_of turns into an answer.
 */
#include "day_rows_floor.h"

#include <algorithm>
#include <cstdio>

namespace bench {

day_rows_floor::day_rows_floor(const QString& file) : db_(file), groups_(db_.handle())
{
    closed_ = db_.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
}

void day_rows_floor::select(const QByteArray& fields)
{
    sql_ = "SELECT " + fields
           + " FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4"
             " ORDER BY _del, org, firm, regdate, guest_r, quota, ident, position";
    if (!planned_) {
        planned_ = true;
        sqlite3_stmt* plan = nullptr;
        // EXPLAIN QUERY PLAN needs no bound values. If preparing fails, plan stays null, the step
        // yields no row and finalizing null does nothing.
        sqlite3_prepare_v2(db_.handle(), ("EXPLAIN QUERY PLAN " + sql_).constData(), -1, &plan, nullptr);
        while (sqlite3_step(plan) == SQLITE_ROW)
            std::printf("floor plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        sqlite3_finalize(plan);
    }
    st_ = db_.statement(sql_);
}

std::vector<long long> day_rows_floor::capacity(kept_room_groups& groups, sqlite3_stmt* closed, const QByteArray& org,
                                                const QByteArray& firm, long long first, int nights, const request& r)
{
    // The house's column, when asked for, follows the types: with 15 types and the total there are
    // 16 columns, and type 3 on night 2 (counted from 0) sits at 2 * 16 + 2 = 34.
    const size_t cols = size_t(r.types + (r.total ? 1 : 0));
    std::vector<long long> cap(size_t(nights) * cols, 0);
    for (const kept_room_groups::group& g : groups.of(org, firm)) {
        // A group whose type lies outside 1 to r.types has no column of its own but still counts
        // for the house.
        const bool typed = g.rt >= 1 && g.rt <= r.types;
        for (int k = 0; k < nights; ++k) {
            const long long d = first + k;
            if (!((g.from == 0 || g.from <= d) && (g.to == 0 || d <= g.to)))
                continue;
            if (typed)
                cap[size_t(k) * cols + size_t(g.rt - 1)] += (r.in_beds[size_t(g.rt - 1)] ? g.beds : g.rooms) * 1000;
            if (r.total)
                cap[size_t(k) * cols + size_t(r.types)] += (r.rooms ? g.rooms : g.beds) * 1000;
        }
    }
    // Closed nights are zeroed in all columns once the groups are summed, so no group can add to
    // them afterwards.
    each_row(bind_all(closed, org, firm), [&](sqlite3_stmt* st) {
        const long long from = integer(st, 0), to = integer(st, 1);
        for (int k = 0; k < nights; ++k)
            if (from <= first + k && (to == 0 || first + k <= to))
                std::fill_n(cap.begin() + std::ptrdiff_t(size_t(k) * cols), cols, 0);
    });
    return cap;
}

answer day_rows_floor::read(const QByteArray& org, const QByteArray& firm, long long first, int nights, const request& r,
                            long long& rows)
{
    std::vector<long long> free, open;
    count(org, firm, first, nights, r, rows, free, open);
    return answer_of(nights, size_t(r.types + (r.total ? 1 : 0)), free, open);
}

void day_rows_floor::count(const QByteArray& org, const QByteArray& firm, long long first, int nights, const request& r,
                           long long& rows, std::vector<long long>& free, std::vector<long long>& open)
{
    const size_t cols = size_t(r.types + (r.total ? 1 : 0));
    open.assign(size_t(nights) * cols, 0);
    db_.in_read_transaction([&] {
        free = capacity(groups_, closed_, org, firm, first, nights, r);
        // one guest number's sums on one night: open allotment, bookings, bookings beside it
        std::vector<long long> q(cols), g(cols), n(cols);
        long long night = -1;
        QByteArray guest;
        const auto close = [&] {
            if (night < 0)
                return;
            long long* f = &free[size_t(night - first) * cols];
            long long* o = &open[size_t(night - first) * cols];
            const bool own = !r.total && guest == r.own;
            for (size_t c = 0; c < cols; ++c) {
                // With q 3000, g 1000 and n 500, the own guest takes 1500 off the free units and
                // shows 2000 open; another guest takes 3500 off, and shows the 2000 only in a
                // count with the house's column.
                if (own) {   // against a request of no units: its allotment stays free for it
                    f[c] -= g[c] + n[c];
                    o[c] = std::max(0LL, q[c] - g[c]);
                } else {
                    f[c] -= n[c] + std::max(q[c], g[c]);
                    if (r.total && q[c] > g[c])
                        o[c] += q[c] - g[c];
                }
            }
            std::fill(q.begin(), q.end(), 0);
            std::fill(g.begin(), g.end(), 0);
            std::fill(n.begin(), n.end(), 0);
        };
        rows = each_row(bind_all(st_, org, firm, first, first + nights - 1), [&](sqlite3_stmt* st) {
            const long long d = integer(st, 0);
            const QByteArray gr = bytes(st, 1);
            if (d != night || gr != guest) {
                close();
                night = d;
                guest = gr;
            }
            const bool allotment = bytes(st, 2) == "0";
            if (allotment) {
                const long long qd = integer(st, 4), qh = integer(st, 5), release = d - qd;
                // The return leaves only this callback, so a released allotment adds nothing and
                // the read goes on. With both qd and qh 0 it is never released.
                if ((qd != 0 || qh != 0) && (release < r.today || (release == r.today && qh <= r.hour)))
                    return;
            }
            std::vector<long long>& into = allotment ? q : bytes(st, 3).startsWith('N') ? n : g;
            for (size_t c = 0; c < cols; ++c)
                into[c] += integer(st, 6 + int(c));
        });
        // The last group has no successor to close it.
        close();
    });
}

answer day_rows_floor::answer_of(int nights, size_t cols, const std::vector<long long>& free, const std::vector<long long>& open)
{
    answer a;
    for (int k = 0; k < nights; ++k)
        for (size_t c = 0; c < cols; ++c)
            a.row(k, int(c), free[size_t(k) * cols + c], open[size_t(k) * cols + c]);
    return a;
}

}  // namespace bench
