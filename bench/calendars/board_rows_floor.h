// The raw floor of the price plan's "*BR" row (engines::calendars::price_plan, the second meal
// of the board rows that meet a condition, run in the evaluator on each row): one prepared
// read on hqvar, in a read transaction, of the window's board rows whose second meal is
// vegetarian (the condition in SQL), their quantities summed per day in memory.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class board_rows_floor {
public:
    explicit board_rows_floor(const QString& hqvar);
    ~board_rows_floor();
    // One fill of house `firm` of `org` over `days` days from `first` (its day number): each
    // day's sum made as the cell's text (empty for 0); a sum of the texts' lengths.
    long long fill(const QByteArray& org, const QByteArray& firm, long long first, int days);
    // The row as the plan shows it: each day's sum ("12", empty for 0) and '|' after it.
    answer row(const QByteArray& org, const QByteArray& firm, long long first, int days);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
