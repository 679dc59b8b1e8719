// The raw floor of a day's price typed in the daily price grid: in one write transaction on
// hqvar the price in force on the day read, the day's own row updated (or a row of the day
// inserted), the day after given a row of the old price when it has none, and the log row
// inserted, through prepared statements. The house-and-article record lock the edit takes
// around it (a byte lock of a few microseconds) is not taken.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class price_edit_floor {
public:
    // `org`, `firm` and `user` padded as stored, `currency` the installation's (a new day's
    // row takes it); the rows stamped with `now` (seconds), as the edit stamps them.
    price_edit_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& user,
                     const QByteArray& currency, long long now);
    ~price_edit_floor();
    // The price of `article` (padded) on day `day` (its day number) set to `price`.
    void edit(const QByteArray& article, long long day, long long price);
    // The rows of `article` on `day` and the day after, and its log rows of `day`, every column
    // but the record number: the two sides' answer.
    answer rows(const QByteArray& article, long long day);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
