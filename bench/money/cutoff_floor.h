// The raw floor of the guest-ledger cut-off's selection (bench_ledger_cutoff): the identities of
// the house's reservations with a night in the period, one per reservation in identity order,
// by one grouped query over the day rows under one read transaction.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::money {

class cutoff_floor {
public:
    cutoff_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm);

    // The identities of the reservations with a night after `after` up to `upto` (day numbers).
    const std::vector<QByteArray>& period(long long after, long long upto);
    // The last selection as an answer: one line a reservation.
    answer last() const;

private:
    raw_db db_;
    sqlite3_stmt* select_;
    QByteArray org_, firm_;
    std::vector<QByteArray> idents_;
};

}  // namespace bench::money
