// The raw floor of the daily price grid's fill (engines::calendars::day_prices::rows): per
// house and article of the grid, one prepared read of whether the house lists the article and
// one of its dated prices oldest first, the price in force on each day of the window picked
// in memory and shown as the cell's text; all of a fill's reads, over every house asked, in
// one read transaction on hqvar.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class day_prices_floor {
public:
    // `articles` the number of the grid's articles, named A000, A001, ... as the benchmark's
    // houses name them (each fill makes their stored names anew, as the grid makes its
    // articles' keys from its code list at each fill), `first` the window's first day (its day
    // number), `days` its length.
    day_prices_floor(const QString& hqvar, int articles, long long first, int days);
    ~day_prices_floor();
    // One fill of the houses `firms` of `org`: each listed article's cells of the window, made
    // as texts; a sum of the cents and the texts' lengths (for the caller's checksum).
    long long fill(const QByteArray& org, const std::vector<QByteArray>& firms);
    // The rows of house `firm` as the grid shows them, a line each: the house's own row (no
    // price), then a line per listed article of its days' prices ("12.50", empty where none
    // is in force), '|' after each day.
    answer rows(const QByteArray& org, const QByteArray& firm);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
