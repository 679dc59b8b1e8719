// bench_articles: what reads and writes articles, against the sqlite3 C API doing the same
// work in its best plan. Each case runs interleaved rounds of the code and its floor; the
// figure is the median of the per-round ratios (goal: at most 1.5 unless a case says
// otherwise).
//
// The house: 10,000 articles with 10 dated prices each (100,000 rows of s_pricelist, one
// every 30 days from 2030-01-01), 3,000 of the prices marked deleted.
//
// Cases:
//   (a) getprice       100,000 lookups of the price valid on a day (article and day drawn
//                      from a fixed sequence, a tenth of them before the first price), through
//                      engines::prices::article_price::getprice, after an earlier session's upkeep
//                      gave the planner its statistics; 3,000 of the prices are marked deleted.
//                      Floor (getprice_floor.cpp): one prepared, indexed seek per lookup (the
//                      latest live pricedate not after the day), each in a read transaction of
//                      its own, as each call sees what other desks committed before it.
//                      Printed after it: the seeks all inside one read transaction, and the
//                      same lookups by a caller that holds one over them (a grid fill).
//   (b)-(d)            the outside cash program's link: the walk-in import with nothing new
//                      and with 1,000 new walk-ins, and the article and price import
//                      (cash_link_cases.cpp, which names their floors and goals).
//
// Arguments: none runs every case; a letter runs that case alone ("c 1": the 1,000 walk-ins
// in one round instead of three; the number sets the rounds of (d) as well).
// Output, one line per case:  <case>: engine <ms> ms, floor <ms> ms, ratio <r>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "cash_link_cases.h"
#include "getprice_floor.h"
#include "engines/prices/article_price.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;

namespace {

constexpr int k_articles = 10000;
constexpr int k_prices_each = 10;
constexpr int k_lookups = 100000;
constexpr int k_rounds = 7;

QString t(const char* s) { return QString::fromLatin1(s); }
QString code_of(int n) { return QStringLiteral("A%1").arg(n, 7, 10, QLatin1Char('0')); }

void fill_house(house_fixture& h)
{
    h.house();
    h.hold_rows();
    const xbase::date first = ymd(2030, 1, 1);
    for (int a = 0; a < k_articles; ++a) {
        const QString code = code_of(a);
        h.article(code, {{t("pricec"), t("EUR ")}});
        for (int p = 0; p < k_prices_each; ++p)
            h.insert(t("s_pricelist"), {{t("article"), code}, {t("pricedate"), first.add_days(30 * p)},
                                        {t("pricea"), decimal(10 + p)}, {t("pricec"), t("EUR ")}});
    }
    h.release_rows();
    // Some prices were taken back (marked deleted): a lookup on their days finds the price
    // before, or none before the first. The 6th price of the first 2,000 articles and the
    // first of the last 1,000.
    const long long sixth = h.session().execute(QStringLiteral("DELETE FROM s_pricelist WHERE pricea = 15 AND article < 'A0002000'"));
    const long long first_ = h.session().execute(QStringLiteral("DELETE FROM s_pricelist WHERE pricea = 10 AND article >= 'A0009000'"));
    if (sixth != 2000 || first_ != 1000)
        qFatal("the prices taken back: %lld and %lld rows", sixth, first_);
}

struct lookup {
    QString article;
    xbase::date day;
};

// A fixed sequence of (article, day): days from 30 days before the first price to past the last.
std::vector<lookup> lookups()
{
    std::vector<lookup> out;
    out.reserve(k_lookups);
    unsigned x = 12345;
    const xbase::date start = ymd(2029, 12, 2);
    for (int i = 0; i < k_lookups; ++i) {
        x = x * 1103515245u + 12345u;
        const int a = int((x >> 8) % k_articles);
        x = x * 1103515245u + 12345u;
        const int d = int((x >> 8) % (30 * (k_prices_each + 1)));
        out.push_back({code_of(a), start.add_days(d)});
    }
    return out;
}

// (a) the price valid on a day
void case_getprice(house_fixture& h, bench::raw_db& raw)
{
    const std::vector<lookup> seq = lookups();
    db::session& s = h.session();
    const QString org = h.org(), firm = h.firm(), eur = t("EUR ");
    decimal sum_engine;
    bench::getprice_floor seeks(raw, org.toUtf8(), firm.toUtf8());
    std::vector<bench::getprice_floor::lookup> raw_seq;
    raw_seq.reserve(seq.size());
    for (const lookup& l : seq)
        raw_seq.push_back({xbase::padr(l.article, 8).toUtf8(), l.day.jdn()});
    double floor_sum = 0;
    auto engine = [&] {
        sum_engine = decimal();
        for (const lookup& l : seq)
            sum_engine += engines::prices::article_price::getprice(s, framework::house_key(org, firm), l.article, l.day, eur);
    };
    auto floor = [&] { floor_sum = seeks.sum(raw_seq); };
    engine(), floor();  // warm, and the two agree
    // the store keeps amounts in hundredths
    if (std::abs(sum_engine.to_double() * 100 - floor_sum) > 0.5)
        qFatal("getprice and its floor disagree: %s against %.2f", sum_engine.to_string().c_str(), floor_sum);
    // Each call sees what other desks committed before it, so the raw plan of the same promise
    // takes the file's lock and checks its journal once a call.
    auto floor_per_call = [&] { floor_sum = seeks.sum(raw_seq, true); };
    floor_per_call();
    if (std::abs(sum_engine.to_double() * 100 - floor_sum) > 0.5)
        qFatal("getprice and its floor disagree: %s against %.2f", sum_engine.to_string().c_str(), floor_sum);
    bench::compare("(a) getprice x 100,000 on 10,000 articles, 100,000 prices", engine, floor_per_call, k_rounds,
                   {"engine", "floor", 1});
    // The seeks all under one read transaction: the lock and journal check of one call paid once.
    bench::compare("(a) getprice x 100,000, the floor's seeks under one lock", engine, floor, k_rounds, {"engine", "floor", 1});
    // A caller that prices many rows in a row (a grid fill, a price plan, a goods sheet)
    // holds one read transaction over its lookups, as the floor holds one over its seeks.
    auto caller = [&] {
        const db::read_transaction reading(s);
        engine();
    };
    bench::compare("(a) getprice x 100,000 in the caller's read transaction", caller, floor, k_rounds, {"engine", "floor", 1});
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();  // before any connection opens
    QCoreApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == u"a") {
        house_fixture h;
        fill_house(h);
        {
            // The prices came in over earlier days, whose desks' sessions closed behind them:
            // the layer's upkeep at a session's end has given the planner its statistics.
            db::session earlier(h.installation());
            engines::prices::article_price::getprice(earlier, h.key(), code_of(0), ymd(2030, 6, 1), t("EUR "));
        }
        bench::raw_db raw(h.installation()->database_file(t("hqvar")));
        case_getprice(h, raw);
    }
    if (only != u"a")
        cash_link_cases(only, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3);
    return 0;
}
