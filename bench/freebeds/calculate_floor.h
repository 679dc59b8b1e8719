// The raw floors of calculate's answer (bench_freebeds): free beds, or rooms, per night in
// thousandths, (1) from the per-night totals the triggers keep and the holders' allotment rows,
// (2) from a walk over the window's day rows. Like the engine, both keep the house's room
// groups between calls (read again when the file's data version moves) and read in one read
// transaction a call, on the raw kit's connection.
#pragma once

#include <sqlite3.h>

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_room_groups.h"

namespace bench {

class calculate_floor {
public:
    explicit calculate_floor(const QString& file);

    // The nights from julian day `first`: rooms where `rooms`, else beds; the allotments'
    // release rules as of julian day `today` at `hour`.
    std::vector<long long> from_totals(const QByteArray& firm, bool rooms, long long first, int nights, long long today, int hour);
    std::vector<long long> from_walk(const QByteArray& firm, bool rooms, long long first, int nights, long long today, int hour);

private:
    void bind(sqlite3_stmt* st, const QByteArray& firm, long long first, int nights);
    // Rooms (or beds) valid on each night, none on a closed night; in thousandths.
    std::vector<long long> capacity(const QByteArray& firm, bool rooms, long long first, int nights);

    raw_db db_;
    kept_room_groups groups_;   // kept between calls as the engine keeps them
    sqlite3_stmt *closed_, *totals_, *allot_, *holds_, *walk_;
};

}  // namespace bench
