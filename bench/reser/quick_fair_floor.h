// The quick reservation's fair floor: the reads of quick_reads_floor.h and the one read the
// save's checks make besides, the guest's other reservations of the house under the same
// match code that arrive on the same day (the save warns of them), by the best raw plan:
// one statement on the match code's index, the arrival and the booking flags in its WHERE,
// its first row; all of them on the reads' one connection in one read transaction.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "quick_reads_floor.h"

namespace bench::quick_save {

class fair_reads {
public:
    fair_reads(const QString& hqvar, const QString& hqshared, const QString& hqfix,
               std::vector<std::vector<QByteArray>> counters);

    // The rows read; `match1` padded as stored. The bench's reservations share their arrival
    // thirty at a time, so the read finds one (the save warns of it).
    long long read(const request& r, const QByteArray& match1);

private:
    raw_reads reads_;
    sqlite3_stmt* same_match_;
};

}  // namespace bench::quick_save
