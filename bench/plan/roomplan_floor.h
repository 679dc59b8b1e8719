// The raw reads of what one fill of the bed plan reads (bench_roomplan's open, mode, week step
// and sweep): the rooms, the window's day rows in day order, and the heads, paths and room
// bookings of the reservations those rows name (each read joined with the window's idents,
// which SQLite gathers once), every column looked at, statements prepared once. Dates are
// bound as the day numbers they are stored as.
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::plan {

class roomplan_floor {
public:
    roomplan_floor(const QString& file, const QByteArray& org, const QByteArray& firm);

    // One fill's reads of `days` days from day number `first`; a sum of what was read.
    long long read(long long first, int days);
    // The rows the last read read.
    long long rows = 0;

    // What the plan shows of the same reads, counted: "rooms|n", then a line a room,
    // "room|r1|r2|...": the reservations placed in the room each day of the window.
    answer placed(long long first, int days);

private:
    void bind(sqlite3_stmt* st, long long first, int days);

    raw_db db_;
    QByteArray org_, firm_;
    sqlite3_stmt *rooms_ = nullptr, *days_ = nullptr, *hq_ = nullptr, *heads_ = nullptr, *paths_ = nullptr;
};

}  // namespace bench::plan
