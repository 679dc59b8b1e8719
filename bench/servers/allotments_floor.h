// The open allotments of a window, as the free counts net them (read_floor.cpp,
// read_types_floor.cpp): per night and holder what its allotment rows hold beyond the holder's
// own bookings of the night, max(q - g, 0), per column (the beds, or each room type's units).
// Two range reads in the same order, merged: the allotment rows through their partial index
// and the holders' booking sums kept with the per-night totals. It covers allotments without
// release days or hours (the clock would release those row by row) and ends the program on one.
#pragma once

#include <cstring>
#include <vector>

#include <QByteArray>

#include <sqlite3.h>

#include "bench_raw.h"

namespace bench {

class open_allotments {
public:
    // `types` 0: the beds; else the units of room types 1..types.
    open_allotments(raw_db& db, int types) : columns_(types > 0 ? types : 1)
    {
        QByteArray allotted, booked;
        for (int t = 1; t <= types; ++t) {
            allotted += (t > 1 ? ", SUM(rt" : "SUM(rt") + QByteArray::number(t) + ")";
            booked += (t > 1 ? ", g" : "g") + QByteArray::number(t);
        }
        if (types <= 0)
            allotted = "SUM(beds)", booked = "bg";
        rows_ = db.prepare("SELECT regdate, guest_r, MAX(qdays <> 0 OR qhours <> 0), " + allotted
                           + " FROM s_reser_d INDEXED BY s_reser_d__allot WHERE quota = '0' AND _del = 0 AND org = ?1 "
                             "AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 GROUP BY regdate, guest_r ORDER BY regdate, guest_r");
        held_ = db.prepare("SELECT regdate, guest_r, " + booked
                           + " FROM _hq_night_holders WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 "
                             "ORDER BY regdate, guest_r");
    }

    // Calls `open(night, const long long* per_column)` for each holder night of [first, last].
    template <class F>
    void each(const QByteArray& org, const QByteArray& firm, long long first, long long last, F&& open)
    {
        bind_all(held_, org, firm, first, last);
        bool more = sqlite3_step(held_) == SQLITE_ROW;
        std::vector<long long> left(size_t(columns_), 0);
        each_row(bind_all(rows_, org, firm, first, last), [&](sqlite3_stmt* st) {
            if (integer(st, 2) != 0)
                qFatal("allotments floor: an allotment with release days");
            const long long night = integer(st, 0);
            while (more && against(night, st) < 0)
                more = sqlite3_step(held_) == SQLITE_ROW;
            const bool has_bookings = more && against(night, st) == 0;
            for (int c = 0; c < columns_; ++c) {
                const long long q = integer(st, 3 + c), g = has_bookings ? integer(held_, 2 + c) : 0;
                left[size_t(c)] = q > g ? q - g : 0;
            }
            open(night, left.data());
        });
        sqlite3_reset(held_);
    }

private:
    // Where the holders' read stands against the allotment row `st`: < 0 before it, 0 on it.
    int against(long long night, sqlite3_stmt* st) const
    {
        const long long n = integer(held_, 0);
        if (n != night)
            return n < night ? -1 : 1;
        const void *x = sqlite3_column_blob(held_, 1), *y = sqlite3_column_blob(st, 1);
        const int a = sqlite3_column_bytes(held_, 1), b = sqlite3_column_bytes(st, 1);
        const int c = a > 0 && b > 0 ? std::memcmp(x, y, size_t(a < b ? a : b)) : 0;
        return c != 0 ? c : a - b;
    }

    int columns_;
    sqlite3_stmt *rows_ = nullptr, *held_ = nullptr;
};

}  // namespace bench
