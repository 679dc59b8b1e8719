// The raw floor of the allotment upload's list: the allotment's day rows in one covering
// range read, each night's counts written as the upload writes them (a jump's day before
// the night, trailing zero slots left out, a night like the one before as "R").
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::uploads {

class allotment_floor {
public:
    // The allotment's day rows in `hqvar`, `slot_count` counts a night.
    allotment_floor(const QString& hqvar, int slot_count);
    // The list of allotment `ident` (padded as stored).
    QString run(const QByteArray& ident);

private:
    raw_db db_;
    int slots_;
    sqlite3_stmt* days_;
};

}  // namespace bench::uploads
