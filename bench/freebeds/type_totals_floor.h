// The raw floor of calcrtypeex and calcdetailex (bench_freebeds) from what the engine reads: the
// per-night totals the triggers keep (each type's units, and the beds for calcdetailex's house
// column), the holders' nights (the allotment rows the clock has not released, through their
// partial index, merged with the holders' booking sums kept beside the totals) and the
// capacity of the house's room groups (kept between calls as the engine keeps them) less its
// closings, in one read transaction on a connection of the raw kit. A holder's allotment takes
// what it leaves open beyond its own bookings off the free units (calcdetailex: and shows it
// open); calcrtypeex's own guest number keeps its allotment free for the request (of no units,
// a booking that uses it) and shows it open.
#pragma once

#include <sqlite3.h>

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_room_groups.h"
#include "day_rows_floor.h"

namespace bench {

class type_totals_floor {
public:
    // `types`: the room types counted (their columns rt1.., g1.., e1..).
    type_totals_floor(const QString& file, int types);

    // One count of the window of `nights` from julian day `first`: per night and column (night
    // by night) the free units and the open allotment in thousandths, as the engine counts them.
    void count(const QByteArray& org, const QByteArray& firm, long long first, int nights, const day_rows_floor::request& r,
               std::vector<long long>& free, std::vector<long long>& open);
    // The same count as its answer (day_rows_floor::answer_of).
    answer read(const QByteArray& org, const QByteArray& firm, long long first, int nights, const day_rows_floor::request& r);

private:
    // The statements of a count with or without the house's column.
    struct reads {
        sqlite3_stmt *totals = nullptr, *allotted = nullptr, *held = nullptr;
    };
    reads prepare(int types, bool beds);

    raw_db db_;
    kept_room_groups groups_;
    sqlite3_stmt* closed_;
    int types_;
    reads by_type_, with_house_;
};

}  // namespace bench
