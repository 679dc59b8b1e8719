// bench_card_log: the lookups an issue and a count make before they book, on a large log.
//
// The house: a card log of 200,000 rows over 50,000 bills (four approvals a bill, one bill in
// ten still pending), and a count sheet of 300 rows for 30 desks.
//
// Cases:
//   (a) pending      1,000 lookups of what the terminals approved for a bill and no booking
//                    took yet (framework::card_log::pending_amount), bills drawn from a fixed
//                    sequence. Goal: under 2 ms a lookup, as it runs before every card issue.
//   (b) settle       1,000 pending bills settled a round (other bills each round), each in a
//                    transaction of its own, as the booking does. Goal: under 5 ms a bill.
//   (c) sheet        1,000 sheets read for a desk (engines::money::count_sheet::rows). Goal: under
//                    5 ms a sheet, as a count builds one when it opens.
//
// Output, one line per case:  <case>: <ms> ms for <n>, <ms> ms each (median of 5 rounds)
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "bench_timing.h"
#include "engines/money/count_sheet.h"
#include "fixtures/house_fixture.h"
#include "framework/card_log.h"
#include "platform/db/session.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

constexpr int k_bills = 50000;
constexpr int k_each = 4;
constexpr int k_calls = 1000;
constexpr int k_rounds = 5;

QString t(const char* s) { return QString::fromLatin1(s); }
QString bill_of(int n) { return QStringLiteral("R%1").arg(n, 9, 10, QLatin1Char('0')); }
int drawn(int i) { return int((7919LL * i + 13) % k_bills); }

void fill(house_fixture& h)
{
    h.house();
    h.hold_rows();
    for (int b = 0; b < k_bills; ++b)
        for (int k = 0; k < k_each; ++k)
            h.insert(t("s_cc"), {{t("ident"), bill_of(b)}, {t("jnumber"), dec("1")}, {t("ccvcx"), t(" ")},
                                 {t("amount"), dec("12.50")}, {t("currency"), t("EUR")},
                                 {t("journalpno"), b % 10 == 0 ? dec("999999999999") : xbase::decimal(b * k_each + k)},
                                 {t("wdate"), xbase::datetime::from_parts(ymd(2030, 1, 1).add_days(b % 300), k, 0, 0)}});
    for (int r = 0; r < 300; ++r)
        h.insert(t("s_countca"), {{t("article"), QStringLiteral("C%1").arg(r, 4, 10, QLatin1Char('0'))},
                                  {t("pos"), r % 10 == 0 ? QString() : QStringLiteral("%1").arg(r % 30, 3, 10, QLatin1Char('0'))},
                                  {t("pricea"), dec("0.50")}, {t("inp_qu"), t("Y")}});
    h.release_rows();
}

void report(const char* name, const std::vector<double>& rounds)
{
    const double m = bench::median(rounds);
    std::printf("%s: %.1f ms for %d, %.3f ms each (median of %d rounds)\n", name, m, k_calls, m / k_calls, k_rounds);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    house_fixture h;
    fill(h);
    const QString org = t("001"), firm = t("001");
    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        framework::card_log::pending_amount(earlier, org, firm, bill_of(drawn(0)), 1, t(" "));
        engines::money::count_sheet::rows(earlier, t("001"), ymd(2030, 6, 1));
    }
    db::session& s = h.session();

    std::vector<double> pending, settle, sheet;
    xbase::decimal seen;
    for (int r = 0; r < k_rounds; ++r) {
        pending.push_back(bench::ms([&] {
            for (int i = 0; i < k_calls; ++i)
                seen = seen + framework::card_log::pending_amount(s, org, firm, bill_of(drawn(i)), 1, t(" "));
        }));
        framework::card_booked_head head;
        head.journal = t("J1");
        head.journalno = dec("1");
        head.jposno = t("001");
        settle.push_back(bench::ms([&] {
            for (int i = 0; i < k_calls; ++i) {
                head.journalpno = xbase::decimal(1000000LL * (r + 1) + i);
                db::transaction_guard g(s);
                framework::card_log::settle(s, org, firm, bill_of((r * k_calls + i) * 10), 1, head);
                g.commit();
            }
        }));
        sheet.push_back(bench::ms([&] {
            for (int i = 0; i < k_calls; ++i)
                seen = seen + xbase::decimal(int(engines::money::count_sheet::rows(s, QStringLiteral("%1").arg(i % 30, 3, 10, QLatin1Char('0')),
                                                                            ymd(2030, 6, 1)).size()));
        }));
    }
    report("pending", pending);
    report("settle", settle);
    report("sheet", sheet);
    std::printf("(checksum %s)\n", qPrintable(seen.to_qstring()));
    return 0;
}
