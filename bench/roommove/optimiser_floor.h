// The raw floor of the room plan's optimiser (bench_roommove): the window's day rows, the
// heads, paths and room bookings of the reservations in it and the rooms, read through the
// sqlite3 C API in one read transaction as many times as the run filled the plan (at least
// once); then the rows the run changed written by bare UPDATEs and INSERTs in one transaction
// that is rolled back (the run leaves its rows in its buffers, unsaved; the case commits them
// once, before the rounds, and compares the tables with those the run's rows saved left).
#pragma once

#include <sqlite3.h>

#include <QString>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench::roommove {

class optimiser_floor {
public:
    // `file` the reservations' file; `first` and `last` the window's days (julian).
    optimiser_floor(const QString& file, long long first, long long last);

    // One read of the window.
    void read_window();
    // `fills` reads of the window (at least one), then the rows `written` found written,
    // rolled back (`commit`: kept, for the comparison with the code's rows).
    void run(int fills, written_rows& written, bool commit = false);
    // A sum of what the reads saw, so that none is left out.
    long long seen() const { return seen_; }

private:
    raw_db raw_;
    long long first_, last_;
    sqlite3_stmt *window_days_, *head_row_, *path_rows_, *booking_rows_, *room_rows_;
    long long seen_ = 0;
};

}  // namespace bench::roommove
