// The raw floor of the room allocation's window (bench_roomres's book_init, bench_roomgrid's
// fill): the house's rooms, kept between runs while the rooms' change count stands as the
// engine keeps them (bench_room_groups.h), then the window's day rows joined with their room
// bookings, every column looked at, in one read transaction on the raw kit's connection; each room's
// free beds made of them as the work rows hold them (its beds less those its fullest night
// holds: bookings that take beds, not allotments nor reduced rows).
#pragma once

#include <sqlite3.h>

#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_room_groups.h"

namespace bench {

class window_floor {
public:
    // `file` the reservations' file; `first` and `last` the window's nights (julian days);
    // `bed_unit` the stored units of one bed of a room booking.
    window_floor(const QString& file, long long first, long long last, long long bed_unit);

    // One read of the window (and of the rooms when they may have changed): each room's free
    // beds, "room|free" in the rooms' order.
    answer run(const QByteArray& org, const QByteArray& firm);

private:
    struct room {
        QByteArray name;
        long long beds;
    };
    struct house_rooms {
        std::vector<room> rooms;
        std::unordered_map<QByteArray, size_t> at;
    };
    const house_rooms& rooms_of(const QByteArray& org, const QByteArray& firm);

    raw_db db_;
    rooms_change change_;
    std::unordered_map<QByteArray, house_rooms> kept_;   // by org and firm
    long long first_, last_;
    double bed_unit_;
    sqlite3_stmt *rooms_, *days_;
};

}  // namespace bench
