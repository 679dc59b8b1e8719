// The raw floor of the floating run over a house's allotments (bench_allot,
// allotment_float::run): the nights with a floating day row from today on and the heads'
// sub-quota definitions read once a run (with the house's flags, and from the rules' file the
// room types counted in beds, kept while that file's data version stands); then night by
// night, in one write transaction each: the night's floating day rows with their placeholder
// rows (one join from the heads), the house's free beds and free units per room type from the
// per-night totals the triggers keep, the holders' open allotments (their rows netted against
// their bookings, the rows the night rewrites taken at their new counts) and the capacity of the
// room groups (kept between calls as the engine keeps them) less the closings; each floating
// sub-quota's new count (its share of the free count, bounded, stepped, released), the
// reduction while the linked ones overbook the house, and the changed day rows and
// placeholder rows written. Counts in billionths, as exact as the code's decimals for the
// house's figures.
#pragma once

#include <sqlite3.h>

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class allot_float_floor {
public:
    // `hqvar` the house file, `hqfix` the rules' file; `org`, `firm` as stored; `types` the
    // installation's room types (8 or 15), `subquotas` its sub-quotas (12 or 18); the clock's
    // `today` (julian day) and `seconds` since its midnight, which release allotments and stamp
    // the changed day rows.
    allot_float_floor(const QString& hqvar, const QString& hqfix, const QByteArray& org, const QByteArray& firm, int types, int subquotas,
                      long long today, int seconds);
    ~allot_float_floor();

    // One floating run; the nights saved.
    int run();
    // The statements and rows the last run read and the rows it wrote.
    long long statements() const;
    long long rows_read() const;
    long long rows_written() const;

    // The rows a run writes, read back: the day rows from `today` on, the allotments' own
    // placeholder rows (every column of both) and the per-night totals the triggers keep.
    answer written(long long today);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
