// The raw floor of the shift form's balance page (bench_shift_balance): the opening balance
// (the shift's first posting, then the desk's heads back from it until the previous shift's
// money count) and one query joining the shift's lines to their heads that makes every sum of
// the page in the database, under one read transaction.
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::money {

// The page's figures in cents.
struct shift_sums {
    long long payall = 0, paycash = 0;   // with the difference to the money counted added
    long long cashbeg = 0, diffst = 0, credit = 0, debit = 0, sales = 0, counted = 0;
    long long calc() const { return cashbeg + diffst + credit - debit + sales; }
};

class shift_floor {
public:
    explicit shift_floor(const QString& hqvar);

    // The figures of shift `shift` of desk `desk` in journal `journal` with `counted` cents
    // counted, the cash being the lines of account 1000.
    const shift_sums& figures(const QByteArray& journal, const QByteArray& desk, const QByteArray& shift, long long counted);
    // The last figures as an answer: payall|paycash|cashbeg|diffst|credit|debit|sales|calc.
    answer last() const;

private:
    raw_db db_;
    sqlite3_stmt *first_, *back_, *sums_;
    shift_sums got_;
};

}  // namespace bench::money
