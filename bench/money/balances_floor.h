// The raw floors of the balance view (bench_account_balances): the balance accounts read from
// the code list "account" (account type R, not left out, a carry-forward account named), then
// the number's lines summed by account, currency and line type with each account's first
// posting, by either of two plans under one read transaction:
//   grouped   one grouped query over the number on the covering index of the tag "account";
//   ranges    one range read per balance and carry-forward account on the same index.
// Each account's balance is its payment lines less the others, in the currency of its first
// line; the brought-forward balance is its carry-forward account's.
#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::money {

struct balance_line {
    QByteArray account, carry;   // 8 characters each
    QByteArray currency, forward_currency;
    long long amount1 = 0, amount2 = 0, amount3 = 0;   // cents
};

class balances_floor {
public:
    // `currency`: the installation's currency, an account's without lines.
    balances_floor(const QString& hqfix, const QString& hqvar, const QByteArray& currency);

    const std::vector<balance_line>& grouped(const QByteArray& journal, long long number);
    const std::vector<balance_line>& ranges(const QByteArray& journal, long long number);
    // The last rows as an answer: account|carry|currency|forward currency|amount1|amount2|amount3.
    answer last() const;

    void print_plans();

private:
    struct part {
        QByteArray currency;
        long long first = 0, sum = 0;
    };
    void read_accounts();
    void add(std::map<QByteArray, std::vector<part>>& sums, const QByteArray& account, sqlite3_stmt* st, int from);
    void make_rows(const std::map<QByteArray, std::vector<part>>& sums);

    raw_db fix_, var_;
    sqlite3_stmt *codes_, *grouped_, *range_;
    QByteArray currency_;
    std::vector<balance_line> rows_;
};

}  // namespace bench::money
