// The reads that decide a quick reservation's save, by the best raw plan (bench_reser_quick's
// floor reads them before it writes the save's rows again): in one read transaction on each
// file, the house row, the counters the save raises, the room and its bookings with their
// paths' dates (the room's beds on the nights), the per-night totals of the nights, the
// guest, and the reservation's code; each row's columns looked at.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::quick_save {

struct request {
    QByteArray org, firm, room, guest, regcode;   // padded as stored
    long long first = 0, nights = 0;               // julian days
};

class raw_reads {
public:
    // `counters`: the counters' keys (pool, form, field, padded as stored) the save raises.
    raw_reads(const QString& hqvar, const QString& hqshared, const QString& hqfix,
              std::vector<std::vector<QByteArray>> counters);

    // The rows read; ends the program when the house, the room, the guest or the code is not
    // found (the reads would decide nothing).
    long long read(const request& r);

private:
    raw_db var_, shared_, fix_;
    std::vector<std::vector<QByteArray>> counters_;
    sqlite3_stmt *house_, *counter_, *room_, *bookings_, *path_, *nights_, *guest_, *code_;
};

}  // namespace bench::quick_save
