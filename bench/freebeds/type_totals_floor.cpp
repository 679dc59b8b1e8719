/*
 * Counts free units and open allotment per night and column from kept sums and the allotment rows.
 * count starts from day_rows_floor::capacity, subtracts the nightly totals, then merges the
 * allotment groups with the holders' sums, both sorted by night and guest number, to find what an
 * allotment leaves open. The constructor prepares two sets of statements, with and without the
 * house's column, and the request's total picks one. The arrays have the same layout as those of
 * day_rows_floor, whose answer_of builds the answer.
 */
#include "type_totals_floor.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bench {

type_totals_floor::type_totals_floor(const QString& file, int types) : db_(file), groups_(db_.handle()), types_(types)
{
    closed_ = db_.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
    by_type_ = prepare(types, false);
    with_house_ = prepare(types, true);
}

type_totals_floor::reads type_totals_floor::prepare(int types, bool beds)
{
    // the columns read: each type's, then the beds of the house's column
    QByteArray booked, allotted, held;
    // The three lists keep the same column order, so one index c fits all the reads; for two types
    // with beds, booked becomes "g1 + e1, g2 + e2, bg + be".
    for (int t = 1; t <= types; ++t) {
        const QByteArray n = QByteArray::number(t);
        const QByteArray comma = t > 1 ? ", " : "";
        booked += comma + "g" + n + " + e" + n;
        allotted += comma + "SUM(rt" + n + ")";
        held += comma + "g" + n;
    }
    if (beds) {
        booked += ", bg + be";
        allotted += ", SUM(beds)";
        held += ", bg";
    }
    reads r;
    r.totals = db_.prepare("SELECT regdate, " + booked + " FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
    r.allotted = db_.prepare("SELECT regdate, guest_r, " + allotted
                             + " FROM s_reser_d INDEXED BY s_reser_d__allot WHERE quota = '0' AND _del = 0 AND org = ?1 AND firm = ?2"
                               " AND regdate BETWEEN ?3 AND ?4 AND NOT ((qdays <> 0 OR qhours <> 0) AND (regdate - qdays < ?5"
                               " OR (regdate - qdays = ?5 AND qhours <= ?6))) GROUP BY regdate, guest_r ORDER BY regdate, guest_r");
    r.held = db_.prepare("SELECT regdate, guest_r, " + held
                         + " FROM _hq_night_holders WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 ORDER BY regdate, guest_r");
    return r;
}

void type_totals_floor::count(const QByteArray& org, const QByteArray& firm, long long first, int nights,
                              const day_rows_floor::request& r, std::vector<long long>& free, std::vector<long long>& open)
{
    // capacity lays its array out by r.types and the loops here go by types_, so the two have to
    // be equal.
    const size_t cols = size_t(types_ + (r.total ? 1 : 0));
    const reads& st = r.total ? with_house_ : by_type_;
    const long long last = first + nights - 1;
    open.assign(size_t(nights) * cols, 0);
    db_.in_read_transaction([&] {
        free = day_rows_floor::capacity(groups_, closed_, org, firm, first, nights, r);
        each_row(bind_all(st.totals, org, firm, first, last), [&](sqlite3_stmt* n) {
            long long* f = &free[size_t(integer(n, 0) - first) * cols];
            for (size_t c = 0; c < cols; ++c)
                f[c] -= integer(n, 1 + int(c));
        });
        // Where the holders' sums stand against an allotment group: < 0 before it, 0 on it. They
        // are read from the first group on: a window without open allotment reads none.
        bool started = false, more = false;
        const auto against = [&](long long night, sqlite3_stmt* a) {
            const long long n = integer(st.held, 0);
            if (n != night)
                return n < night ? -1 : 1;
            // Compares the common bytes first and then the lengths, the way SQLite's default
            // collation sorts text, so "12" comes before "123".
            const int x = sqlite3_column_bytes(st.held, 1), y = sqlite3_column_bytes(a, 1);
            const int c = std::memcmp(sqlite3_column_text(st.held, 1), sqlite3_column_text(a, 1), size_t(std::min(x, y)));
            return c != 0 ? c : x - y;
        };
        each_row(bind_all(st.allotted, org, firm, first, last, r.today, r.hour), [&](sqlite3_stmt* a) {
            // The held statement is bound and first stepped at the first allotment group;
            // afterwards the merge only moves it forward.
            if (!std::exchange(started, true))
                more = sqlite3_step(bind_all(st.held, org, firm, first, last)) == SQLITE_ROW;
            const long long night = integer(a, 0);
            // A holder row that sorts after this group stays current, as a later group may match
            // it.
            while (more && against(night, a) < 0)
                more = sqlite3_step(st.held) == SQLITE_ROW;
            const bool booked = more && against(night, a) == 0;
            // The own guest number matters only without the house's column. The sizes are compared
            // first, so that memcmp stays within both texts.
            const bool own = !r.total && sqlite3_column_bytes(a, 1) == int(r.own.size())
                             && std::memcmp(sqlite3_column_text(a, 1), r.own.constData(), size_t(r.own.size())) == 0;
            long long* f = &free[size_t(night - first) * cols];
            long long* o = &open[size_t(night - first) * cols];
            for (size_t c = 0; c < cols; ++c) {
                // Worked out per column: an allotment of 3000 with 1000 booked leaves 2000, and
                // one with 4000 booked leaves 0, so bookings beyond an allotment never raise the
                // free units.
                const long long left = std::max(0LL, integer(a, 2 + int(c)) - (booked ? integer(st.held, 2 + int(c)) : 0));
                if (own) {   // its allotment stays free for a request that uses it
                    o[c] = left;
                } else {
                    f[c] -= left;
                    if (r.total)
                        o[c] += left;
                }
            }
        });
    });
}

answer type_totals_floor::read(const QByteArray& org, const QByteArray& firm, long long first, int nights,
                               const day_rows_floor::request& r)
{
    std::vector<long long> free, open;
    count(org, firm, first, nights, r, free, open);
    return day_rows_floor::answer_of(nights, size_t(types_ + (r.total ? 1 : 0)), free, open);
}

}  // namespace bench
