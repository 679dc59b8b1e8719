// The raw floor of a room move (bench_roommove): the move's reads through the sqlite3 C API,
// the head, the path, its room bookings and day rows, the new room and its bookings with their
// paths' stays (what the room check reads), in one read transaction; then the rows the move
// stored written again by bare UPDATEs and INSERTs in one transaction.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench::roommove {

class move_floor {
public:
    // `file` the reservations' file, `moved` the moved booking's reservation as stored.
    move_floor(const QString& file, const QByteArray& moved);

    // The move's reads of its booking and of the new room `room` (as stored).
    void read(const QByteArray& room);
    // The reads, then the rows `written` found written again.
    void run(const QByteArray& room, written_rows& written);
    // The connection the floor reads and writes on.
    raw_db& db() { return raw_; }
    // A sum of what the reads saw, so that none is left out.
    long long seen() const { return seen_; }

private:
    raw_db raw_;
    QByteArray moved_;
    sqlite3_stmt *head_row_, *path_row_, *bookings_, *day_rows_, *room_row_, *room_bookings_, *stay_of_;
    long long seen_ = 0;
};

}  // namespace bench::roommove
