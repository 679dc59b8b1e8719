// bench_shift_balance: the shift form's balance page refreshed against one grouped query of
// the same lines.
//
// The journal is filled with another desk's heads (four lines each) to the size asked for,
// `bench_shift_balance [lines]` (200,000 unless told; the full run: 2,000,000), and desk 001
// gets a shift of 10,000 lines (sales, payments, movements, a count) and the previous
// shift's money count.
// Case:
//   refresh   engines::shift_balance::figures over the shift, with the cash condition of
//             code "bar2". Floor: one query joining the shift's lines to their heads,
//             grouped by code, line type and account, summed in the database.
// Goal: ratio at most 1.5.
//
// Output:  refresh: balance <ms> ms, grouped <ms> ms, ratio <r>
#include <cstdio>

#include <QCoreApplication>

#include "bench_timing.h"
#include "engines/shift_balance.h"
#include "fixtures/house_fixture.h"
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
    const long long lines = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 200000;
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
        engines::shift_balance balance(earlier, n);
        balance.figures(s("07"), s("001"), shift, dec("100"), balance.cash_condition()).calc();
    }
    db::session& ss = h.session();
    ss.open(s("s_firm")).set_order(s("lkey"));
    ss.at(s("s_firm")).seek(s("001001"));
    nelv& n = h.config(s("s_eod"));
    engines::shift_balance balance(ss, n);
    const QString condition = balance.cash_condition();
    decimal seen;
    const auto refresh = [&] { seen = balance.figures(s("07"), s("001"), shift, dec("100"), condition).calc(); };
    const QString grouped =
        s("SELECT h.transact, l.jtype, l.account_j, SUM(l.eamount) FROM s_journal l, s_jhead h "
          "WHERE l.journal = ? AND l.jposno = ? AND l.jdayno = ? AND h.org = l.org AND h.firm = l.firm "
          "AND h.ident = l.ident AND h.jnumber = l.jnumber GROUP BY h.transact, l.jtype, l.account_j");
    long long groups = 0;
    const auto floor = [&] {
        groups = ss.read_rows(grouped, {xbase::value(s("07")), xbase::value(s("001")), xbase::value(shift)},
                              [](const std::vector<xbase::value>&) { return true; });
    };
    refresh();
    floor();
    std::printf("journal of %lld lines, shift of %d lines, %lld groups, computed %s\n", lines + 10001, 10001, groups,
                qPrintable(seen.to_qstring()));
    bench::compare("refresh", refresh, floor, 9, {"balance", "grouped"});
    return 0;
}
