// bench_account_balances: the balance view (engines::money::account_balances::rows, the number's
// lines summed by account, currency and line type through the table layer) against the best
// plan of the same answer read straight from the database file.
//
// The journal: 60 balance accounts with their 60 carry-forward accounts, `lines` lines of the
// current number on them (60,000 unless told: `bench_account_balances [lines]`) and as many
// of an earlier number. The ratio is the figure, not the time.
//
// Case:
//   balances   every balance account's three amounts. Goal: ratio at most 2. The floor is
//              the faster of two plans of the same answer (the lines' sums by account,
//              currency and line type with each account's first posting), raw sqlite3, both
//              printed with their plans (balances_floor.cpp, the balance accounts read from
//              the code list first; every row compared with the view's before the rounds):
//              - one grouped query over the number on the covering index of the tag
//                "account" (journal, number, account);
//              - one range read per balance and carry-forward account on the same index,
//                all inside one read transaction.
//   balances, cold  the same with another desk's commit to the configuration's file before
//              each round: the code list's kept lookups (nelv, stamped by the file) are read
//              again, as the floor reads the balance accounts at every call. Goal: ratio at most
//              2 (the goal holds for cold).
//
// Output:  balances <lines> lines, 120 accounts (<plan>): layer <ms> ms, raw <ms> ms, ratio R   (interleaved, median
//          of rounds), then the faster plan named with its ratio
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>

#include "balances_floor.h"
#include "bench_other_desk.h"
#include "bench_timing.h"
#include "engines/money/account_balances.h"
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
    bench::money::balances_floor raw(QDir(h.root()).filePath(QStringLiteral("DATA_FIX/hqfix.db")),
                                     QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), "EUR ");
    raw.print_plans();
    std::vector<engines::money::account_balances::balance_row> rows;
    const auto layer = [&] { rows = engines::money::account_balances::rows(n, framework::g(), s("01"), 5); };
    const auto direct = [&] { raw.ranges("01", 5); };
    const auto direct_grouped = [&] { raw.grouped("01", 5); };
    layer();
    const auto cents = [](const xbase::decimal& d) { return (long long)(d * xbase::decimal(100)).round(0).to_int(); };
    bench::answer by_code;
    for (const auto& r : rows)
        by_code.row(r.account, r.carry, r.currency, r.forward_currency, cents(r.amount1), cents(r.amount2), cents(r.amount3));
    direct_grouped();
    bench::expect_same("balances (one grouped query)", by_code, raw.last());
    direct();
    bench::expect_same("balances (range reads per account)", by_code, raw.last());
    if (rows.size() != size_t(accounts)) {
        std::printf("balances: %zu rows, expected %d\n", rows.size(), accounts);
        return 1;
    }
    // the size beside the ratio: the number's lines and the accounts read
    const QByteArray name = QByteArrayLiteral("balances ") + QByteArray::number(lines) + " lines, "
                            + QByteArray::number(2 * accounts) + " accounts";
    const bench::comparison g = bench::compare((name + " (one grouped query)").constData(), layer, direct_grouped);
    const bench::comparison r = bench::compare((name + " (range reads per account)").constData(), layer, direct);
    std::printf("%s: floor %s, ratio %.2f\n", name.constData(), g.floor <= r.floor ? "one grouped query" : "range reads per account",
                g.floor <= r.floor ? g.ratio : r.ratio);
    // The balance accounts come from the code list, whose lookups the session keeps while the
    // configuration's file stands: cold, another desk's commit to it before each round.
    bench::other_desk desk(QDir(h.root()).filePath(QStringLiteral("DATA_FIX/hqfix.db")));
    const auto other_commit = [&] { desk.commit(); };
    desk.commit();
    const QByteArray cold = name + ", cold";
    const bench::comparison gc = bench::compare((cold + " (one grouped query)").constData(), layer, direct_grouped, 9, {}, other_commit);
    const bench::comparison rc = bench::compare((cold + " (range reads per account)").constData(), layer, direct, 9, {}, other_commit);
    std::printf("%s: floor %s, ratio %.2f\n", cold.constData(), gc.floor <= rc.floor ? "one grouped query" : "range reads per account",
                gc.floor <= rc.floor ? gc.ratio : rc.ratio);
    return 0;
}

