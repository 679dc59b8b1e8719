// bench_prices_formula: the formula price run of one house against its floor.
//
// A house of 2,000 articles: 1,800 with a monthly price over three years, 200 with a formula
// price on each of 365 days from today (73,000 formula rows). The run evaluates every
// formula (s_pricelist.pricea + 1, so every row changes in every round) and stores each row
// in a transaction of its own. The floor does the least the same result needs, raw
// (formula_floor.cpp): one read of the formula rows in the run's order, each new price worked
// out in plain code and stored by a single-row UPDATE in its own write transaction on hqvar
// (the same durability as the run's stores). One run of each must change the same columns of
// the same rows before the times. Rounds interleave the two; the ratio is the median of the
// rounds' ratios.
//
// Every changed row is a commit of its own, so a full run is 73,000 commits a side; the first
// argument gives fewer days (bench_prices_formula 30) for a quicker figure. Both sides are
// bound by the commits' syncs, so each side's syncs and processor time are shown beside its
// wall time: the processor's ratio shows the run's own work.
//
// The run keeps its look-up of the code list between runs while the configuration's file
// stands, so the case runs again cold, another desk's commit to that file before each round
// (bench_other_desk.h); the goal holds for cold.
//
// Output:  formula run <days> x 200 (<rows> rows)[, cold]: run <ms> ms (cpu <ms> ms, <n> syncs),
//          floor <ms> ms (cpu <ms> ms, <n> syncs), ratio <r>, cpu ratio <q>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include "bench_other_desk.h"
#include "bench_row_diff.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "engines/prices/formula_prices.h"
#include "formula_floor.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

const date today = ymd(2030, 6, 10);
constexpr int plain_articles = 1800;
constexpr int formula_articles = 200;
int formula_days = 365;  // the first argument, when given

QString article(int i) { return xbase::padr(QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')), 8); }

void fill(house_fixture& h)
{
    h.house();
    h.room(QStringLiteral("101"), 8, 1);
    h.hold_rows();
    for (int i = 0; i < plain_articles; ++i)
        for (int m = 0; m < 36; ++m)
            h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), article(i)},
                                                      {QStringLiteral("pricedate"), date::from_ymd(2029 + m / 12, m % 12 + 1, 1)},
                                                      {QStringLiteral("pricea"), decimal(20 + m)},
                                                      {QStringLiteral("pricec"), QStringLiteral("EUR")}});
    for (int i = 0; i < formula_articles; ++i)
        for (int d = 0; d < formula_days; ++d)
            h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), article(plain_articles + i)},
                                                      {QStringLiteral("pricedate"), today.add_days(d)},
                                                      {QStringLiteral("pricea"), decimal(30)},
                                                      {QStringLiteral("pricec"), QStringLiteral("EUR")},
                                                      {QStringLiteral("pfunction"), xbase::value::memo(QStringLiteral("PRICE= s_pricelist.pricea + 1"))}});
    h.release_rows();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    if (argc > 1)
        formula_days = std::max(1, std::atoi(argv[1]));
    os::clock::set(QDateTime(today.to_qdate(), QTime(9, 0)));
    house_fixture h;
    fill(h);
    nelv& config = h.config(QStringLiteral("m_price"));

    engines::prices::formula_prices run(h.session(), config);
    bench::formula_floor floor(h.installation()->database_file(QStringLiteral("hqvar")), h.org().toUtf8(), h.firm().toUtf8(),
                               os::clock::now());
    const auto code = [&] {
        const auto o = run.run(h.key(), today);
        if (o.changed != formula_articles * formula_days)
            std::fprintf(stderr, "run: %d changed, %zu failed\n", o.changed, o.failures.size());
    };
    // one run of each from the same rows first: the same tables and rows written, the same
    // formula rows left
    {
        bench::written_rows files({{"hqvar", h.installation()->database_file(QStringLiteral("hqvar"))}});
        const QByteArray by_code = files.written_by(code);
        const bench::answer code_left = floor.rows();
        files.undo();
        const QByteArray by_floor = files.written_by([&] { floor.run(); });
        bench::expect_same("formula run, the rows written", bench::answer().line(by_code), bench::answer().line(by_floor));
        bench::expect_same("formula run, the formula rows", code_left, floor.rows());
    }
    const QByteArray name = QStringLiteral("formula run %1 x %2 (%3 rows)")
                                .arg(formula_days)
                                .arg(formula_articles)
                                .arg(formula_days * formula_articles)
                                .toUtf8();
    bench::compare_measured(
        name.constData(),
        code, [&] { floor.run(); }, 3, {"run", "floor"});
    // The run keeps its look-up of the code list "pricefile" while nobody commits to the
    // configuration's file (its own commits go to hqvar): cold, another desk's commit there
    // before each round drops it, as the next night's run meets the file.
    bench::other_desk desk(h.installation()->database_file(QStringLiteral("hqfix")));
    const auto other_commit = [&] { desk.commit(); };
    other_commit();
    bench::compare_measured((name + ", cold").constData(), code, [&] { floor.run(); }, 3, {"run", "floor"}, other_commit);
    return 0;
}
