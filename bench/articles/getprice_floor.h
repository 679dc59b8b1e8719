// The raw floor of getprice (bench_articles (a)): per lookup one prepared, indexed seek of the
// latest live price row not after the day, all of them in one read transaction, or each in a
// read transaction of its own (a call that sees another desk's commit made before it).
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>

#include "bench_raw.h"

namespace bench {

class getprice_floor {
public:
    struct lookup {
        QByteArray article;   // padded as stored
        long long day = 0;    // the day's number, as stored
    };
    getprice_floor(raw_db& raw, const QByteArray& org, const QByteArray& firm);
    ~getprice_floor();
    // The sum of the prices found, in hundredths (a lookup without a price adds nothing).
    // `each_on_its_own`: every seek takes the file's lock and checks its journal itself.
    double sum(const std::vector<lookup>& seq, bool each_on_its_own = false);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
