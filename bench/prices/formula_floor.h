// The raw floor of the formula price run: the formula rows read in the run's order, each new
// price worked out in plain code (the formula "pricea + 1") and stored by a single-row UPDATE
// in a write transaction of its own, as the run stores each row.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "bench_raw.h"

namespace bench {

class formula_floor {
public:
    // `hqvar` the file; the changes stamped with the moment `at` as the run stamps them.
    formula_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QDateTime& at);
    ~formula_floor();
    // One run; the rows changed.
    long long run();
    // The formula rows as stored (but the record number), for the two sides' answers.
    answer rows();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
