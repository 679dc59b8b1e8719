// bench_shift_balance: the shift form's balance page refreshed against one grouped query of
// the same lines.
//
// The journal is filled with another desk's heads (four lines each) to the size asked for,
// `bench_shift_balance [lines]` (2,000,000 unless told; `bench_shift_balance 200000` for a
// quicker figure), and desk 001
// gets a shift of 10,000 lines (sales, payments, movements, a count) and the previous
// shift's money count.
// Case:
//   refresh   engines::money::shift_balance::figures over the shift, with the cash condition of
//             code "bar2" (the cash account's lines). Floor, on the file through the sqlite3
//             C API, the same work by the best plan: the opening balance (the shift's first
//             posting, then the desk's heads back from it until the previous shift's money
//             count) and one query joining the shift's lines to their heads that makes every
//             sum of the page in the database (payments, cash payments, differences, paid in,
//             paid out, sales), under one read transaction (shift_floor.cpp); the page's
//             figures compared first.
// Goal: ratio at most 1.5.
//
// Output:  refresh (<lines> journal lines): balance <ms> ms, grouped <ms> ms, ratio <r>
#include <cstdio>

#include <QCoreApplication>

#include <QDir>

#include "bench_timing.h"
#include "engines/money/shift_balance.h"
#include "fixtures/house_fixture.h"
#include "shift_floor.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

void head(house_fixture& h, const QString& desk, const QString& shift, long long posting, const char* transact,
          const std::vector<std::tuple<const char*, const char*, const char*>>& lines)
{
    const QString ident = desk + s("07") + xbase::padl(QString::number(posting), 12);
    h.insert(s("s_jhead"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("transact"), s(transact)}, {s("jstate"), s("2")},
                            {s("jposno"), desk}, {s("jdayno"), shift}, {s("journal"), s("07")}, {s("journalno"), dec("3")},
                            {s("journalpno"), decimal(posting)}, {s("eamount"), dec("40")}, {s("ecurrency"), s("EUR")}});
    for (const auto& [type, account, amount] : lines)
        h.insert(s("s_journal"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("jtype"), s(type)},
                                  {s("account_j"), s(account)}, {s("eamount"), dec(amount)}, {s("amount"), dec(amount)},
                                  {s("jposno"), desk}, {s("jdayno"), shift}, {s("journal"), s("07")},
                                  {s("journalno"), dec("3")}, {s("journalpno"), decimal(posting)}});
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long lines = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 2000000;
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("BENCH");

    house_fixture h;
    h.house({{s("account_ca"), s("1000")}, {s("account_s"), s("8800")}, {s("account_d"), s("6800")}});
    h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = 'ALLTRIM(s_journal.account_j) == \"1000\"' "
                            "WHERE trim(field) = 'germany' AND trim(code) = 'bar2'"));
    long long posting = 0;
    const long long other = lines / 4;
    for (long long first = 0; first < other; first += 5000) {
        h.hold_rows();
        for (long long k = first; k < first + 5000 && k < other; ++k)
            head(h, s("002"), s("203006") + xbase::padl(QString::number(1 + k % 28), 2, u'0') + s("01"), ++posting, "10",
                 {{" ", "4000", "30"}, {" ", "4100", "10"}, {"P", "1000", "40"}, {" ", "", "0"}});
        h.release_rows();
    }
    const QString previous = s("2030060901"), shift = s("2030061001");
    h.hold_rows();
    head(h, s("001"), previous, ++posting, "20", {{"C", "", "250"}});
    head(h, s("001"), shift, ++posting, "30", {{" ", "", "0"}});
    const char* codes[] = {"10", "10", "10", "15", "12", "20", "05"};
    for (int k = 0; k < 2500; ++k)
        head(h, s("001"), shift, ++posting, codes[k % 7],
             {{" ", "4000", "8.50"}, {" ", "4100", "3.50"}, {"P", k % 3 ? "1000" : "1200", "12"}, {" ", "", "0"}});
    h.release_rows();

    {
        // The lines came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        earlier.open(s("s_firm")).set_order(s("lkey"));
        earlier.at(s("s_firm")).seek(s("001001"));
        nelv n(earlier, nelv::owner_info{s("s_eod"), true, h.org(), h.firm()});
        engines::money::shift_balance balance(earlier, n, framework::g());
        balance.figures(s("07"), s("001"), shift, dec("100"), balance.cash_condition()).calc();
    }
    db::session& ss = h.session();
    ss.open(s("s_firm")).set_order(s("lkey"));
    ss.at(s("s_firm")).seek(s("001001"));
    nelv& n = h.config(s("s_eod"));
    engines::money::shift_balance balance(ss, n, framework::g());
    const QString condition = balance.cash_condition();
    engines::money::shift_figures seen;
    const auto refresh = [&] { seen = balance.figures(s("07"), s("001"), shift, dec("100"), condition); };
    bench::money::shift_floor raw(QDir(h.root()).filePath(s("DATA_VAR/hqvar.db")));
    const QByteArray shift_bytes = shift.toLatin1();
    const auto floor = [&] { raw.figures("07", "001", shift_bytes, 10000); };
    refresh();
    floor();
    const auto cents = [](const decimal& d) { return (long long)(d * decimal(100)).round(0).to_int(); };
    std::printf("journal of %lld lines, shift of %d lines, computed %s\n", lines + 10001, 10001, qPrintable(seen.calc().to_qstring()));
    bench::expect_same("refresh", bench::answer().row(cents(seen.payall), cents(seen.paycash), cents(seen.cashbeg), cents(seen.diffst), cents(seen.credit), cents(seen.debit),
                                                      cents(seen.sales), cents(seen.calc())),
                       raw.last());
    const QByteArray name = "refresh (" + QByteArray::number(lines + 10001) + " journal lines)";
    bench::compare(name.constData(), refresh, floor, 9, {"balance", "grouped"});
    return 0;
}
