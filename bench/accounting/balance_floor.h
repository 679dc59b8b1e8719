// The raw floor of the accounting form's balance display (bench_accounting (a)): an account's
// lines of a journal number summed by currency and line type over the covering index of the
// tag "account", under one read transaction; the balance the payment lines less the others,
// in the currency of the account's first line.
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::accounting {

class balance_floor {
public:
    // `currency`: the installation's, an account's without lines.
    balance_floor(const QString& hqvar, const QByteArray& currency);

    // The balance in cents of `account` (as stored, 15 characters) in `journal`/`number`.
    long long balance(const QByteArray& journal, long long number, const QByteArray& account);
    // The last balance as an answer: cents|currency.
    answer last() const { return answer().row(cents_, currency_now_); }

private:
    raw_db db_;
    sqlite3_stmt* sum_;
    QByteArray currency_, currency_now_;
    long long cents_ = 0;
};

}  // namespace bench::accounting
