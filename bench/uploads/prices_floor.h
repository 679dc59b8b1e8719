// The raw floor of the price upload's lists: the article names, the price rows with the day
// the next row of their article begins (a window query) and the published rate plans'
// entries, each read once; the plans' series (a plan's price less the base price, from each
// day a price changes) computed from them.
#pragma once

#include <utility>

#include <QString>

#include "bench_raw.h"

namespace bench::uploads {

class prices_floor {
public:
    // `hqvar` with the installation's `hqshared` and `hqfix` beside it.
    prices_floor(const QString& hqvar, const QString& hqshared, const QString& hqfix);
    // The "prices" and "articles" lists on day `today` (a day number).
    std::pair<QString, QString> run(long long today);

private:
    raw_db db_;
    sqlite3_stmt *names_, *rows_, *entries_;
};

}  // namespace bench::uploads
