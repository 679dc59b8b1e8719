// The raw floor of the allotment day page's free figures of a sub-quota counted in beds and
// linked to the allotment held as placeholder rows: the free beds of every night of the
// allotment in one raw count over its nights, in one read transaction: the room groups (kept
// between calls), the closings, the per-night totals, each holder's open allotment (its rows
// the clock has not released beyond its bookings' sums); the allotment's own holder nets its
// rows but the allotment's own, with the night's other bed sub-quotas as the request's beds,
// against its bookings. Each night's figure converted the opposite way of the link and rounded
// to a tenth.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class allot_free_floor {
public:
    // `ident` and `holder` padded as stored; `today` (its day number) and `hour` the clock's,
    // which releases allotment rows.
    allot_free_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident, const QByteArray& holder,
                     long long today, int hour);
    ~allot_free_floor();
    // The figures of sub-quota `slot` for every night of the allotment's day rows.
    void run(int slot);
    // The last run's figures, one "night|figure" line a night, the figure in tenths.
    answer figures() const;
    long long sum() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
