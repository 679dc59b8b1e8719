/*
 * Picks the accounts with a carry-forward account from the code list "account" and works out a row
 * of amounts for each. The control text decides which accounts qualify, and one f_account reader
 * supplies both balances of a row.
 */
#include "engines/account_balances.h"

#include "framework/f_account.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace engines::account_balances {

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
// Positions count from 1; one past the end reads as blank, so a short control text is never
// indexed out of range.
QChar at(const QString& control, int position) { return position <= control.size() ? control.at(position - 1) : QChar(u' '); }

}  // namespace

bool is_balance_account(const QString& control)
{
    return at(control, 35) == u'R' && at(control, 46) != u'N' && !carry_forward(control).trimmed().isEmpty();
}

// mid() counts from 0, so this cuts positions 36 to 43.
QString carry_forward(const QString& control) { return xbase::padr(control.mid(35, 8), 8); }

std::vector<account_entry> accounts(nelv& n)
{
    std::vector<account_entry> out;
    for (bool ok = n.code_list(s("SR"), s("account")); ok; ok = n.code_list(s("NR"), s("account"))) {
        const QString control = n.control();
        if (!is_balance_account(control))
            continue;
        out.push_back({xbase::padr(n.c_code().text(s("code")).left(8), 8), carry_forward(control), n.descript().trimmed()});
    }
    return out;
}

std::vector<balance_row> rows(nelv& n, const QString& journal, long long journalno, const std::vector<account_entry>& list)
{
    std::vector<balance_row> out;
    out.reserve(list.size());
    f_account reader(n);
    for (const account_entry& a : list) {
        balance_row r;
        r.account = a.account;
        r.descript = a.descript;
        r.carry = a.carry;
        r.amount2 = reader.readaccount(journal, journalno, a.account);
        // Copied before the next read, which reports its own currency through the same member.
        r.currency = reader.currency;
        r.amount3 = reader.readaccount(journal, journalno, a.carry);
        r.forward_currency = reader.currency;
        const xbase::decimal brought =
            r.forward_currency == r.currency ? r.amount3 : n.exchange(r.amount3, r.forward_currency, r.currency);
        // The sum is in the account's own currency, while amount3 stays unconverted: 100 plus 20
        // in the same currency gives 120.
        r.amount1 = r.amount2 + brought;
        out.push_back(r);
    }
    return out;
}

std::vector<balance_row> rows(nelv& n, const QString& journal, long long journalno)
{
    return rows(n, journal, journalno, accounts(n));
}

}  // namespace engines::account_balances
