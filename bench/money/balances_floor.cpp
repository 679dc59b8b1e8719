/*
 * Works out, straight from the database files, the balance and the brought-forward balance of the
 * balance accounts for one journal number. A call first reads the accounts into rows_, then
 * collects signed partial sums per account in a map, and last fills the amounts of rows_ from that
 * map. grouped and ranges differ in how they query the lines; last turns the rows left by the
 * latest of them into an answer.
 */
#include "balances_floor.h"

namespace bench::money {

namespace {

constexpr int width = 8;   // an account as the balances name it

// Cuts or pads to exactly 8 characters so that codes and stored line accounts meet under the same
// map key: "A001" becomes "A001" and four blanks.
QByteArray key(QByteArray account)
{
    account = account.left(width);
    return account + QByteArray(width - account.size(), ' ');
}

}  // namespace

balances_floor::balances_floor(const QString& hqfix, const QString& hqvar, const QByteArray& currency)
    : fix_(hqfix),
      var_(hqvar),
      codes_(fix_.prepare("SELECT code, control FROM c_code WHERE _del = 0 AND pool = '      ' AND form = '          ' AND field = 'account   ' "
                          "AND substr(\"delete\", 1, 1) <> 'Y' ORDER BY code")),
      grouped_(var_.prepare("SELECT account_j, ecurrency, jtype, sum(eamount + eround - etaxa), min(journalpno) FROM s_journal "
                            "WHERE _del = 0 AND journal = ?1 AND journalno = ?2 GROUP BY account_j, ecurrency, jtype")),
      range_(var_.prepare("SELECT ecurrency, jtype, sum(eamount + eround - etaxa), min(journalpno) FROM s_journal "
                          "WHERE _del = 0 AND journal = ?1 AND journalno = ?2 AND account_j = ?3 GROUP BY ecurrency, jtype")),
      currency_(currency)
{
}

void balances_floor::print_plans()
{
    var_.print_plan(sqlite3_sql(grouped_));
    var_.print_plan(sqlite3_sql(range_));
}

// The balance accounts in code order: type R at 35, not left out ("N" at 46), a carry-forward
// account at 36-43.
void balances_floor::read_accounts()
{
    rows_.clear();
    fix_.in_read_transaction([&] {
        each_row(codes_, [&](sqlite3_stmt* st) {
            QByteArray control = bytes(st, 1);
            // Padding keeps the reads at offsets 34 and 45 inside the array; a flag the code list
            // left off counts as blank.
            if (control.size() < 46)
                control += QByteArray(46 - control.size(), ' ');
            const QByteArray carry = control.mid(35, 8);
            if (control[34] != 'R' || control[45] == 'N' || carry.trimmed().isEmpty())
                return;
            balance_line r;
            r.account = key(bytes(st, 0));
            r.carry = carry;
            rows_.push_back(r);
        });
    });
}

// `from` is the column of the currency: 1 for the grouped query, whose column 0 is the account, 0
// for the range query. Payments count plus, other types minus: P 500 and S 200 become parts of 500
// and -200, a balance of 300.
void balances_floor::add(std::map<QByteArray, std::vector<part>>& sums, const QByteArray& account, sqlite3_stmt* st, int from)
{
    const long long v = integer(st, from + 2);
    const bool payment = bytes(st, from + 1).trimmed() == "P";
    sums[account].push_back({bytes(st, from), integer(st, from + 3), payment ? v : -v});
}

void balances_floor::make_rows(const std::map<QByteArray, std::vector<part>>& sums)
{
    const auto balance = [&](const QByteArray& account, QByteArray& currency) -> long long {
        currency = currency_;
        const auto it = sums.find(account);
        if (it == sums.end())
            return 0;
        // front() exists because add creates a map entry only together with its first part. The
        // part with the lowest posting number decides the currency.
        const part* first = &it->second.front();
        for (const part& p : it->second)
            if (p.first < first->first)
                first = &p;
        currency = first->currency;
        long long sum = 0;
        for (const part& p : it->second) {
            if (p.currency != currency)
                qFatal("balances floor: lines in two currencies (not in this journal)");
            sum += p.sum;
        }
        return sum;
    };
    for (balance_line& r : rows_) {
        r.amount2 = balance(r.account, r.currency);
        r.amount3 = balance(r.carry, r.forward_currency);
        // amount1 adds both balances, so they must share a currency; an account without lines
        // enters this test with the installation's.
        if (r.forward_currency != r.currency)
            qFatal("balances floor: a carry-forward account in another currency (not in this journal)");
        r.amount1 = r.amount2 + r.amount3;
    }
}

// The returned reference is to rows_, which the next call of grouped or ranges clears and refills.
const std::vector<balance_line>& balances_floor::grouped(const QByteArray& journal, long long number)
{
    read_accounts();
    std::map<QByteArray, std::vector<part>> sums;
    var_.in_read_transaction([&] {
        each_row(bind_all(grouped_, journal, number), [&](sqlite3_stmt* st) { add(sums, key(bytes(st, 0)), st, 1); });
    });
    make_rows(sums);
    return rows_;
}

const std::vector<balance_line>& balances_floor::ranges(const QByteArray& journal, long long number)
{
    read_accounts();
    std::map<QByteArray, std::vector<part>> sums;
    var_.in_read_transaction([&] {
        for (const balance_line& r : rows_)
            for (const QByteArray& account : {r.account, r.carry}) {
                // The query compares account_j at 15 characters, so the key gets 7 more blanks;
                // the map keeps the short key that make_rows looks up.
                const QByteArray stored = account + QByteArray(15 - account.size(), ' ');
                each_row(bind_all(range_, journal, number, stored), [&](sqlite3_stmt* st) { add(sums, account, st, 0); });
            }
    });
    make_rows(sums);
    return rows_;
}

answer balances_floor::last() const
{
    answer a;
    for (const balance_line& r : rows_)
        a.row(r.account, r.carry, r.currency, r.forward_currency, r.amount1, r.amount2, r.amount3);
    return a;
}

}  // namespace bench::money
