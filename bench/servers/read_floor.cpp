/*
 * Counts a house's free beds for seven nights and formats them as a fixed-width reply. The
 * constructor reads the house's switch and prepares the statements; reply then builds capacity,
 * zeroes closed nights, and takes off bookings and open allotments, in that order. The sums stay
 * in thousandths until the text is made.
 */
#include "read_floor.h"


#include <sqlite3.h>

#include "allotments_floor.h"
#include "bench_room_groups.h"

namespace bench {

struct read_floor::impl {
    explicit impl(const QString& file) : db(file), groups(db.handle()), allotments(db, 0) {}
    // Declared before groups and allotments, which are constructed from it: members initialise in
    // declaration order.
    raw_db db;
    kept_room_groups groups;
    open_allotments allotments;   // in beds
    QByteArray org, firm;
    bool books_rooms = false;   // the house books whole rooms: its capacity is its rooms
    sqlite3_stmt *closed = nullptr, *totals = nullptr;
};

read_floor::read_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm) : d_(std::make_unique<impl>(hqvar))
{
    impl& d = *d_;
    d.org = org, d.firm = firm;
    // the house's switch, read once as the server keeps the house's row
    sqlite3_stmt* house = d.db.prepare("SELECT substr(housetype2, 4, 1) = 'Z' FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
    // Without a matching house row the callback does not run, and capacity stays counted in beds.
    each_row(bind_all(house, org, firm), [&](sqlite3_stmt* st) { d.books_rooms = integer(st, 0) != 0; });
    d.closed = d.db.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
    d.totals = d.db.prepare("SELECT regdate, bg + be FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
}

read_floor::~read_floor() = default;

QByteArray read_floor::reply(long long first, const std::vector<QByteArray>& heads)
{
    impl& d = *d_;
    constexpr int nights = 7;
    long long free[nights] = {};   // thousandths of a bed
    d.db.in_read_transaction([&] {
        for (const kept_room_groups::group& g : d.groups.of(d.org, d.firm))
            for (int k = 0; k < nights; ++k) {
                const long long day = first + k;
                if ((g.from == 0 || day >= g.from) && (g.to == 0 || day <= g.to))
                    free[k] += (d.books_rooms ? g.rooms : g.beds) * 1000;
            }
        // This must come before the subtractions, or it would wipe out the bookings. A closed
        // night with 3 beds booked ends at -3000 and prints " -3".
        each_row(bind_all(d.closed, d.org, d.firm), [&](sqlite3_stmt* st) {
            const long long from = integer(st, 0), to = integer(st, 1);
            for (int k = 0; k < nights; ++k)
                if (from <= first + k && (to == 0 || first + k <= to))
                    free[k] = 0;
        });
        const long long last = first + nights - 1;
        // The totals come off unscaled, being in thousandths already; the query's bounds keep the
        // index within 0 to 6.
        each_row(bind_all(d.totals, d.org, d.firm, first, last), [&](sqlite3_stmt* r) { free[integer(r, 0) - first] -= integer(r, 1); });
        d.allotments.each(d.org, d.firm, first, last, [&](long long night, const long long* open) { free[night - first] -= *open; });
    });
    QByteArray out;
    out.reserve(4 + nights * 13);
    out += "SEND";
    for (int k = 0; k < nights; ++k) {
        // heads needs an entry for each of the seven nights.
        out += heads[size_t(k)];
        // whole beds, half away from zero, right-aligned in three places, stars where they do
        // not fit (a closed night's bookings leave it below zero)
        const long long f = free[k] >= 0 ? (free[k] + 500) / 1000 : -((-free[k] + 500) / 1000);
        const QByteArray digits = QByteArray::number(f);
        out += digits.size() > 3 ? QByteArray(3, '*') : digits.rightJustified(3, ' ');
    }
    return out;
}

}  // namespace bench
