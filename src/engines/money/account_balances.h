// account_balances: the balance of every balance account of a journal number, computed from
// the journal lines whenever it is asked for (nothing is stored).
//
// A balance account is an entry of code list "account" whose control has type "R" at 35, a
// report flag other than "N" at 46 and a carry-forward account at 36-43 (the account on which
// the closing carries its balance into the next number). Each row holds the account's own
// balance in the number (amount2), the balance of its carry-forward account (amount3, what was
// brought forward) and their total (amount1). The number's lines are summed in one grouped
// read by account, currency and line type; an account whose lines are in more than one
// currency is read line by line (f_account::readaccount), each line converted into the
// currency of its first line.
//
// The carry-forward balance is converted into the currency of the account's own balance before
// it is added, so amount1 is always one currency's money (`currency`); amount3 is shown as it
// was summed, in `forward_currency`.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/xbase/decimal.h"

namespace engines::money::account_balances {

// The account code every balance forward is balanced on, and the counter account of its
// balancing line.
inline const QString balancing_account = QStringLiteral("99999   ");
inline const QString split_account = QStringLiteral("*SPLIT  ");

struct account_entry {
    QString account;  // first 8 characters of the code
    QString carry;    // carry-forward account, 8 characters
    QString descript;
};

struct balance_row {
    QString account;
    QString descript;
    QString currency;          // of amount1 and amount2
    QString forward_currency;  // of amount3 as summed
    QString carry;
    xbase::decimal amount1, amount2, amount3;
};

// The current journal code and number (the counter row "journalno", read afresh: a number
// closed at another workstation meanwhile); "  " and 0 without the row. The counter cursor
// stays on the row it stood on.
struct journal_number {
    QString journal = QStringLiteral("  ");
    long long number = 0;
};
journal_number current_journal(nelv& n);

// Whether an "account" control makes a balance account; its carry-forward account (36-43).
bool is_balance_account(const QString& control);
QString carry_forward(const QString& control);

// The balance accounts of the list in code order (deleted entries left out, disabled ones kept).
std::vector<account_entry> accounts(nelv& n);

// The balance of one account in `journal` / `journalno` as the accounting form's balance
// displays show it (payment lines positive, others negative, in the currency of its first
// line): one grouped read over the tag "account" of the number's lines, and line by line
// (f_account::readaccount) only when they are in more than one currency.
struct account_sum {
    xbase::decimal balance;
    QString currency;
};
account_sum balance_of(nelv& n, const framework::globals& state, const QString& journal, long long journalno,
                       const QString& account);

// The balances of the accounting form's displays, read again only when a database of the
// session may have changed since they were read (session::data_stamp: a commit of any
// process, a write of this session): a keystroke in the amount refreshes both displays
// without summing the account's lines again.
class balance_cache {
public:
    balance_cache(nelv& n, const framework::globals& state) : n_(n), state_(state) {}
    account_sum of(const QString& journal, long long journalno, const QString& account);

private:
    nelv& n_;
    const framework::globals& state_;
    unsigned long long stamp_ = 0;
    std::map<QString, account_sum> kept_;
};

// The rows of `journal` / `journalno` for the given accounts, or for the whole list.
std::vector<balance_row> rows(nelv& n, const framework::globals& state, const QString& journal, long long journalno,
                              const std::vector<account_entry>& list);
std::vector<balance_row> rows(nelv& n, const framework::globals& state, const QString& journal, long long journalno);

}  // namespace engines::money::account_balances
