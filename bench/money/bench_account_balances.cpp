// bench_account_balances: the balance view (engines::account_balances::rows, one range read
// per account and carry-forward account through the table layer) against one grouped query
// of the same lines read straight from the database file.
//
// The journal: 60 balance accounts with their 60 carry-forward accounts, `lines` lines of the
// current number on them (60,000 unless told: `bench_account_balances [lines]`) and as many
// of an earlier number. The ratio is the figure, not the time.
//
// Case:
//   balances   every balance account's three amounts. Floor: the signed sums of the number's
//              lines grouped by account and line type, raw sqlite3. Goal: ratio at most 2.
//
// Output:  balances <lines>: layer <ms> ms, raw <ms> ms, ratio R   (interleaved, median of rounds)
#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "bench_raw.h"
#include "bench_timing.h"
#include "engines/account_balances.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

QString account_control(const QString& carry)
{
    QString c(46, u' ');
    c[34] = u'R';
    c.replace(35, 8, xbase::padr(carry, 8));
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(600, QByteArray(argv[1]).toInt()) : 60000;
    constexpr int accounts = 60;
    framework::g().inst.g_currency = s("EUR ");
    house_fixture h;
    h.house();
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("01")}, {s("nnumber"), dec("5")}});
    for (int a = 0; a < accounts; ++a)
        h.code(s("account"), s("A%1").arg(a, 3, 10, QLatin1Char('0')), account_control(s("F%1").arg(a, 3, 10, QLatin1Char('0'))));
    h.hold_rows();
    for (int k = 0; k < 2 * lines; ++k) {
        const int a = k % accounts;
        const bool carry = k % 7 == 0;
        h.insert(s("s_journal"),
                 {{s("ident"), s("00101%1").arg(k / 4, 12)},
                  {s("journal"), s("01")},
                  {s("journalno"), xbase::decimal(k < lines ? 5 : 4)},
                  {s("jtype"), k % 3 ? s("P") : s("S")},
                  {s("account_j"), (carry ? s("F%1") : s("A%1")).arg(a, 3, 10, QLatin1Char('0'))},
                  {s("eamount"), xbase::decimal((long long)(k % 9973)) / xbase::decimal(100)},
                  {s("ecurrency"), s("EUR ")}});
    }
    h.release_rows();
    std::printf("journal: %d accounts, %d lines of the number, %d of the one before\n", accounts, lines, lines);

    nelv& n = h.config(s("a_accstock"));
    bench::raw_db raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    sqlite3_stmt* floor = raw.prepare(
        "SELECT account_j, sum(CASE WHEN jtype = 'P' THEN eamount + eround - etaxa ELSE etaxa - eamount - eround END) "
        "FROM s_journal WHERE _del = 0 AND journal = '01' AND journalno = 5 GROUP BY account_j ORDER BY account_j");
    size_t rows = 0;
    long long found = 0, sum = 0;
    const auto layer = [&] { rows = engines::account_balances::rows(n, s("01"), 5).size(); };
    const auto direct = [&] {
        sqlite3_reset(floor);
        found = 0;
        sum += bench::raw_db::read_all(floor, found);
    };
    layer();
    direct();
    if (rows != size_t(accounts) || found != 2 * accounts) {
        std::printf("balances: layer %zu rows, raw %lld sums, expected %d and %d\n", rows, found, accounts, 2 * accounts);
        return 1;
    }
    const QByteArray name = QByteArrayLiteral("balances ") + QByteArray::number(lines);
    bench::compare(name.constData(), layer, direct);
    return sum == 0 ? 1 : 0;
}
