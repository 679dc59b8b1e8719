/*
 * Counts free units per night and room type and writes them as a delimited reply, with capacity
 * and open allotment beside them when the detail is asked for. The figures sit in flat arrays, one
 * run of types per night, in thousandths. reply fills the capacity, clears closed nights, copies
 * it as the starting free count, and only then applies bookings and allotments. The SQL column
 * lists are generated for the number of types given at construction, and the loops that read them
 * use the same number.
 */
#include "read_types_floor.h"

#include <QDate>

#include <sqlite3.h>

#include "allotments_floor.h"
#include "bench_room_groups.h"

namespace bench {

struct read_types_floor::impl {
    // groups and allotments take the connection, so db has to stay declared ahead of them.
    impl(const QString& file, int types_in) : db(file), groups(db.handle()), allotments(db, types_in), types(types_in) {}
    raw_db db;
    kept_room_groups groups;
    open_allotments allotments;   // per room type
    QByteArray org, firm;
    int types = 8;
    bool books_rooms = false;
    bool web_allotment = false;   // the house lets a web allotment's rows count as free
    sqlite3_stmt *closed = nullptr, *totals = nullptr, *skipped = nullptr;
};

namespace {

// "g1 + e1, g2 + e2, ..." or "SUM(rt1), SUM(rt2), ...".
QByteArray per_type(int types, bool sums)
{
    // These columns follow regdate in the SELECT, so type t stands in result column t, counted
    // from 1.
    QByteArray out;
    for (int t = 1; t <= types; ++t) {
        const QByteArray n = QByteArray::number(t);
        out += (t > 1 ? ", " : "") + (sums ? "SUM(rt" + n + ")" : "g" + n + " + e" + n);
    }
    return out;
}

// `n` in at most `width` places, stars where it does not fit.
void put_fit(QByteArray& out, long long n, int width)
{
    const QByteArray digits = QByteArray::number(n);
    out += digits.size() > width ? QByteArray(width, '*') : digits;
}

// Thousandths rounded half away from zero.
long long rounded(long long v) { return v >= 0 ? (v + 500) / 1000 : -((-v + 500) / 1000); }
// The free figure: less 0.499, half away from zero (whole units stay themselves).
long long free_figure(long long v) { return rounded(v - 499); }

}  // namespace

read_types_floor::read_types_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, int types)
    : d_(std::make_unique<impl>(hqvar, types))
{
    impl& d = *d_;
    d.org = org, d.firm = firm;
    sqlite3_stmt* house = d.db.prepare("SELECT substr(housetype2, 4, 1) = 'Z', trim(quota_no) <> '' FROM s_firm WHERE _del = 0 "
                                       "AND org = ?1 AND firm = ?2");
    // If the house has no row, both switches keep their false defaults.
    each_row(bind_all(house, org, firm), [&](sqlite3_stmt* st) {
        d.books_rooms = integer(st, 0) != 0;
        d.web_allotment = integer(st, 1) != 0;
    });
    d.closed = d.db.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
    d.totals = d.db.prepare("SELECT regdate, " + per_type(types, false)
                            + " FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
    d.skipped = d.db.prepare("SELECT regdate, " + per_type(types, true)
                             + " FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 "
                               "AND regcode = '31' AND quota <> '0' GROUP BY regdate");
}

read_types_floor::~read_types_floor() = default;

QByteArray read_types_floor::reply(long long first, int nights, bool all)
{
    impl& d = *d_;
    // Only the detail counts are refused for such a house; the plain reply goes on.
    if (all && d.web_allotment)
        qFatal("read floor: a house with a web allotment");
    const int types = d.types;
    // Night k and type index t sit at k * types + t: with 8 types, night 2 and index 2 share slot
    // 18.
    std::vector<long long> free(size_t(nights) * size_t(types), 0);   // thousandths
    std::vector<long long> total(free.size(), 0), open(free.size(), 0);
    std::vector<bool> has(size_t(types), false);
    d.db.in_read_transaction([&] {
        for (const kept_room_groups::group& g : d.groups.of(d.org, d.firm)) {
            // A type outside 1 to types has no slot in the arrays.
            if (g.rt < 1 || g.rt > types)
                continue;
            // Set before the dates are looked at, so a type whose groups are not valid on these
            // nights is still printed, with no capacity.
            has[size_t(g.rt - 1)] = true;
            for (int k = 0; k < nights; ++k) {
                const long long day = first + k;
                if ((g.from == 0 || day >= g.from) && (g.to == 0 || day <= g.to))
                    total[size_t(k) * size_t(types) + size_t(g.rt - 1)] += (d.books_rooms ? g.rooms : g.beds) * 1000;
            }
        }
        // a closed night has no capacity; its bookings are taken off all the same
        each_row(bind_all(d.closed, d.org, d.firm), [&](sqlite3_stmt* st) {
            const long long from = integer(st, 0), to = integer(st, 1);
            for (int k = 0; k < nights; ++k)
                if (from <= first + k && (to == 0 || first + k <= to))
                    std::fill_n(total.begin() + k * types, types, 0);
        });
        // Copied after the closings and before any subtraction: total remains the capacity to
        // print, while free goes on to change.
        free = total;
        const long long last = first + nights - 1;
        // the bookings, what the allotments leave open and (of the detail counts) the rows
        // of the reservation type left out given back
        const auto add = [&](sqlite3_stmt* st, int sign) {
            each_row(bind_all(st, d.org, d.firm, first, last), [&](sqlite3_stmt* r) {
                // Points at the night's run of types; the date bounds of the query keep it inside
                // the array.
                long long* f = &free[size_t(integer(r, 0) - first) * size_t(types)];
                for (int t = 0; t < types; ++t)
                    f[t] += sign * integer(r, t + 1);
            });
        };
        add(d.totals, -1);
        d.allotments.each(d.org, d.firm, first, last, [&](long long night, const long long* left) {
            const size_t at = size_t(night - first) * size_t(types);
            for (int t = 0; t < types; ++t) {
                // What is left open lowers the free count and is also summed apart, for the
                // detail's third figure.
                free[at + size_t(t)] -= left[t];
                open[at + size_t(t)] += left[t];
            }
        });
        // The night totals have already taken these bookings off, so adding them back leaves them
        // uncounted.
        if (all)
            add(d.skipped, 1);
    });
    QByteArray out;
    out.reserve(4 + nights * (9 + types * 7));
    out += "SEND";
    for (int k = 0; k < nights; ++k) {
        out += QDate::fromJulianDay(first + k).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        for (int t = 0; t < types; ++t) {
            if (!has[size_t(t)])
                continue;
            out += '#';
            // Indexes 0 to 8 print as '1' to '9', and from 9 on as 'A', 'B' and so forth.
            out += t < 9 ? char('1' + t) : char('A' + t - 9);
            out += '/';
            const size_t at = size_t(k) * size_t(types) + size_t(t);
            put_fit(out, free_figure(free[at]), 4);
            // Capacity 5000, bookings 2000 and 1000 left open give "#1/2/5/1" for the first type,
            // or "#1/2" without the detail.
            if (all) {
                out += '/';
                put_fit(out, rounded(total[at]), 4);
                out += '/';
                put_fit(out, free_figure(open[at]), 4);
            }
        }
        out += ';';
    }
    return out;
}

}  // namespace bench
