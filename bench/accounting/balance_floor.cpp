/*
 * Steps one prepared, grouped sum and folds its rows into signed cents; amount and currency stay
 * in members, so last() reports the latest balance() call.
 */
#include "balance_floor.h"

namespace bench::accounting {

balance_floor::balance_floor(const QString& hqvar, const QByteArray& currency)
    : db_(hqvar),
      sum_(db_.prepare("SELECT ecurrency, jtype, sum(eamount + eround - etaxa), min(journalpno) FROM s_journal "
                       "WHERE _del = 0 AND journal = ?1 AND journalno = ?2 AND account_j = ?3 GROUP BY ecurrency, jtype")),
      currency_(currency)
{
}

long long balance_floor::balance(const QByteArray& journal, long long number, const QByteArray& account)
{
    cents_ = 0;
    // With no matching lines no row arrives, and zero in this currency is the result.
    currency_now_ = currency_;
    long long first = -1;
    db_.in_read_transaction([&] {
        each_row(bind_all(sum_, journal, number, account), [&](sqlite3_stmt* st) {
            const QByteArray currency = bytes(st, 0);
            // first is -1 until a row has been taken, so the opening group cannot fail here.
            if (first >= 0 && currency != currency_now_)
                qFatal("balance floor: lines in two currencies (not in this journal)");
            if (first < 0 || integer(st, 3) < first) {
                first = integer(st, 3);
                currency_now_ = currency;
            }
            // P groups of 500 and others of 120 give 380.
            cents_ += bytes(st, 1).trimmed() == "P" ? integer(st, 2) : -integer(st, 2);
        });
    });
    return cents_;
}

}  // namespace bench::accounting
