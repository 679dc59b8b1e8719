// The raw floor of the price on a day (bench_prices_lookup (a)): per lookup one prepared,
// indexed seek of the latest live price row of the house's article not after the day that is
// not marked deleted, read as the lookup reads it (the price, its currency and its day), each
// in a read transaction of its own (a call that sees what other desks committed before it),
// or all of them under one read transaction.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>

#include "bench_raw.h"

namespace bench {

class price_on_floor {
public:
    struct lookup {
        QByteArray firm;      // the house, as stored
        QByteArray article;   // padded as stored
        long long day = 0;    // the day's number, as stored
    };
    price_on_floor(raw_db& raw, const QByteArray& org);
    ~price_on_floor();
    // The lookups that found a price, the sums of their prices in hundredths, of their days'
    // numbers and of their currencies' characters; with `each_lookup`, instead, a line a
    // lookup: its number and the price, currency and day found (or "none").
    // `each_on_its_own`: every seek takes the file's lock and checks its journal itself.
    answer prices(const std::vector<lookup>& seq, bool each_on_its_own, bool each_lookup = false);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
