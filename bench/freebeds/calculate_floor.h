// The raw floors of calculate's answer (bench_freebeds): free beds, or rooms, per night in
// thousandths, (1) from the per-night totals the triggers keep and the holders' allotment rows,
// (2) from a walk over the window's day rows. Like the engine, both keep the house's room
// groups between calls (read again when the file's data version moves) and read in one read
// transaction a call, each on a connection of the raw kit.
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
    // A plan's connection: each plan has its own, so that the page cache another desk's
    // commit drops holds that plan's pages alone, as the engine's holds its own.
    struct plan_connection {
        explicit plan_connection(const QString& file);
        raw_db db;
        kept_room_groups groups;   // kept between calls as the engine keeps them
        sqlite3_stmt* closed;
    };
    static void bind(sqlite3_stmt* st, const QByteArray& firm, long long first, int nights);
    // Rooms (or beds) valid on each night, none on a closed night; in thousandths.
    static std::vector<long long> capacity(plan_connection& c, const QByteArray& firm, bool rooms, long long first, int nights);

    plan_connection by_totals_, by_walk_;
    sqlite3_stmt *totals_, *allot_, *holds_, *walk_;
};

}  // namespace bench
