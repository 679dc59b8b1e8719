// The raw floor of the special-prices page's grid of a price date (bench_guest2_prices): under
// one read transaction, the entry's stored rows of the date in one range read, then the
// house's articles open to guest prices in code order, each with its newest list price not
// after the date; a grid row kept per article (code, name, list price, the stored values and
// mode).
#pragma once

#include <array>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::guest2 {

struct grid_row {
    QByteArray article, name, mode;
    long long price = 0;                  // cents
    std::array<long long, 14> values{};   // the base value, then the 13 variants (cents)
};

class grid_floor {
public:
    grid_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& guest);

    // The grid of the price date `day` (a day number).
    const std::vector<grid_row>& fill(long long day);
    // The last grid as an answer, as the grid shows its cells: article|name|price|base|13 variants|mode.
    answer last() const;

private:
    raw_db db_;
    sqlite3_stmt *articles_, *price_, *stored_;
    QByteArray org_, firm_, guest_;
    std::vector<grid_row> rows_;
};

}  // namespace bench::guest2
