// The raw floor of the room allocation's window (bench_roomres's book_init, bench_roomgrid's
// fill): the house's rooms once, then the window's day rows joined with their room bookings,
// every column looked at, in one read transaction on the raw kit's connection.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class window_floor {
public:
    // `file` the reservations' file; `first` and `last` the window's nights (julian days).
    window_floor(const QString& file, long long first, long long last);

    // One read of the rooms and the window; a sum of the bytes read, so that none is left out.
    long long run(const QByteArray& org, const QByteArray& firm);

private:
    raw_db db_;
    long long first_, last_;
    sqlite3_stmt *rooms_, *days_;
};

}  // namespace bench
