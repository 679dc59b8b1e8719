// bench_prices_formula: the formula price run of one house against its floor.
//
// A house of 2,000 articles: 1,800 with a monthly price over three years, 200 with a formula
// price on each of 365 days from today (73,000 formula rows). The run evaluates every
// formula (s_pricelist.pricea + 1, so every row changes in every round) and stores each row
// in a transaction of its own. The floor does the least the same result needs: one constant
// expression compiled once and run 73,000 times, and 73,000 single-row updates of pricea,
// each in its own transaction, through the sqlite3 C API on the same file, with the same
// synchronous setting as the layer. Rounds interleave the two; the ratio is the median of
// the rounds' ratios.
//
// Output:  formula run 365 x 200: layer <ms> ms, floor <ms> ms, ratio <r>
#include <sqlite3.h>

#include <cstdio>

#include <QCoreApplication>

#include "bench_timing.h"
#include "engines/formula_prices.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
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
constexpr int formula_days = 365;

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
    QCoreApplication app(argc, argv);
    os::clock::set(QDateTime(today.to_qdate(), QTime(9, 0)));
    house_fixture h;
    fill(h);
    nelv& config = h.config(QStringLiteral("m_price"));

    const QString file = h.installation()->database_file(QStringLiteral("hqvar"));
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s (the floor runs on the SQLite files only)\n", sqlite3_errmsg(raw));
        return 1;
    }
    sqlite3_busy_timeout(raw, 10000);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v3(raw, "UPDATE s_pricelist SET pricea = pricea + ? WHERE org = '001' AND firm = '001' AND article = ? AND pricedate = ?",
                       -1, SQLITE_PREPARE_PERSISTENT, &update, nullptr);
    // the stored form of a date and of an article, as the layer keeps them
    sqlite3_exec(raw, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    std::vector<std::pair<sqlite3_value*, sqlite3_value*>> keys;
    {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw, "SELECT article, pricedate FROM s_pricelist WHERE pfunction <> '' ORDER BY article, pricedate", -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW)
            keys.emplace_back(sqlite3_value_dup(sqlite3_column_value(q, 0)), sqlite3_value_dup(sqlite3_column_value(q, 1)));
        sqlite3_finalize(q);
    }
    if (keys.size() != size_t(formula_articles * formula_days)) {
        std::fprintf(stderr, "floor: %zu formula rows, not %d\n", keys.size(), formula_articles * formula_days);
        return 1;
    }

    engines::formula_prices run(h.session(), config);
    const expr::program constant = expr::program::compile_expression(QStringLiteral("12.5 + 1"));
    expr::context ctx;
    bench::compare(
        "formula run 365 x 200",
        [&] {
            const auto o = run.run(h.org(), h.firm(), today);
            if (o.changed != formula_articles * formula_days)
                std::fprintf(stderr, "run: %d changed, %zu failed\n", o.changed, o.failures.size());
        },
        [&] {
            for (const auto& [art, day] : keys) {
                (void)constant.run(ctx);
                sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                sqlite3_bind_int(update, 1, 1);
                sqlite3_bind_value(update, 2, art);
                sqlite3_bind_value(update, 3, day);
                sqlite3_step(update);
                sqlite3_reset(update);
                sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
            }
        },
        3);
    for (auto& [art, day] : keys) {
        sqlite3_value_free(art);
        sqlite3_value_free(day);
    }
    sqlite3_finalize(update);
    sqlite3_close(raw);
    return 0;
}
