// The raw floor of the price of a guest-priced journal line (bench_invoice invoicegetprice):
// per call, under one read transaction, the article's dated list price, the guest's rate-code
// row and the guest's own row of the article valid on the day; the price the list price less
// the own row's discount in percent (the installation's mode of a row without one).
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::invoice {

class getprice_floor {
public:
    getprice_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& guest);

    // The price in cents of `article` (as stored) on day `day`.
    long long price(const QByteArray& article, long long day);

private:
    raw_db db_;
    sqlite3_stmt *list_, *own_;
    QByteArray org_, firm_, guest_;
};

}  // namespace bench::invoice
