#include "read_types_floor.h"

#include <QDate>

#include <sqlite3.h>

#include "bench_room_groups.h"

namespace bench {

struct read_types_floor::impl {
    explicit impl(const QString& file) : db(file), groups(db.handle()) {}
    raw_db db;
    kept_room_groups groups;
    QByteArray org, firm;
    int types = 8;
    bool books_rooms = false;
    sqlite3_stmt *closed = nullptr, *totals = nullptr, *allot = nullptr;
};

namespace {

// "g1 + e1, g2 + e2, ..." or "SUM(rt1), SUM(rt2), ...".
QByteArray per_type(int types, bool sums)
{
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

}  // namespace

read_types_floor::read_types_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, int types)
    : d_(std::make_unique<impl>(hqvar))
{
    impl& d = *d_;
    d.org = org, d.firm = firm, d.types = types;
    sqlite3_stmt* house = d.db.prepare("SELECT substr(housetype2, 4, 1) = 'Z' FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
    each_row(bind_all(house, org, firm), [&](sqlite3_stmt* st) { d.books_rooms = integer(st, 0) != 0; });
    d.closed = d.db.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
    d.totals = d.db.prepare("SELECT regdate, " + per_type(types, false)
                            + " FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
    d.allot = d.db.prepare("SELECT regdate, " + per_type(types, true)
                           + " FROM s_reser_d INDEXED BY s_reser_d__allot WHERE quota = '0' AND _del = 0 "
                             "AND org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 GROUP BY regdate");
}

read_types_floor::~read_types_floor() = default;

QByteArray read_types_floor::reply(long long first, int nights)
{
    impl& d = *d_;
    const int types = d.types;
    std::vector<long long> free(size_t(nights) * size_t(types), 0);   // thousandths
    std::vector<bool> has(size_t(types), false);
    d.db.in_read_transaction([&] {
        for (const kept_room_groups::group& g : d.groups.of(d.org, d.firm)) {
            if (g.rt < 1 || g.rt > types)
                continue;
            has[size_t(g.rt - 1)] = true;
            for (int k = 0; k < nights; ++k) {
                const long long day = first + k;
                if ((g.from == 0 || day >= g.from) && (g.to == 0 || day <= g.to))
                    free[size_t(k) * size_t(types) + size_t(g.rt - 1)] += (d.books_rooms ? g.rooms : g.beds) * 1000;
            }
        }
        const long long last = first + nights - 1;
        for (sqlite3_stmt* st : {d.totals, d.allot})
            each_row(bind_all(st, d.org, d.firm, first, last), [&](sqlite3_stmt* r) {
                long long* f = &free[size_t(integer(r, 0) - first) * size_t(types)];
                for (int t = 0; t < types; ++t)
                    f[t] -= integer(r, t + 1);
            });
        each_row(bind_all(d.closed, d.org, d.firm), [&](sqlite3_stmt* st) {
            const long long from = integer(st, 0), to = integer(st, 1);
            for (int k = 0; k < nights; ++k)
                if (from <= first + k && (to == 0 || first + k <= to))
                    std::fill_n(free.begin() + k * types, types, 0);
        });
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
            out += t < 9 ? char('1' + t) : char('A' + t - 9);
            out += '/';
            // the free figure: less 0.499, half away from zero (whole units stay themselves)
            const long long f = free[size_t(k) * size_t(types) + size_t(t)] - 499;
            put_fit(out, f >= 0 ? (f + 500) / 1000 : -((-f + 500) / 1000), 4);
        }
        out += ';';
    }
    return out;
}

}  // namespace bench
