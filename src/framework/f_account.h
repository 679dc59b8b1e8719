// f_account: the balance of one account in one journal, summed over its journal lines
// (alias s_journal2, order "account"). Payments count positive, everything else negative;
// lines in another currency are converted into the currency of the first line found.
#pragma once

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/xbase/decimal.h"

class f_account {
public:
    explicit f_account(nelv& n) : n_(n) {}

    // The currency of the last sum (g_currency when no line was found).
    QString currency;

    // journal: the journal code; account: the account code (8 characters).
    xbase::decimal readaccount(const QString& journal, long long journalno, const QString& account);

private:
    nelv& n_;
};
