// The raw floor of an invoice statement's grid (bench_invoice_statements): each listed bill read
// once by the head's key (identity and number) under one read transaction, its address's first
// line taken, the bills ordered by invoice day.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::money {

struct statement_row {
    QByteArray ident;
    long long jnumber = 0;
    QByteArray jposno;
    long long jinvno = 0;
    QByteArray descript;
    long long day = 0;
    QByteArray reg;
    long long cents = 0;
    QByteArray currency;
};

class statement_floor {
public:
    statement_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm);

    // The bills `keys` (identity, number) in invoice-day order.
    const std::vector<statement_row>& bills(const std::vector<std::pair<QByteArray, int>>& keys);
    // The last grid as an answer, a line a bill: ident|number|desk|invoice|address|day|reg|cents|currency.
    answer last() const;

private:
    raw_db db_;
    sqlite3_stmt* point_;
    QByteArray org_, firm_;
    std::vector<statement_row> rows_;
};

}  // namespace bench::money
