// bench_prices_codes: the value of a rate code on a day (engines::prices::rate_code_value), against
// the sqlite3 C API doing the same reads in its best plan and the same arithmetic in C++.
// Interleaved rounds; the figure is the median of the per-round ratios (goal: at most 1.5).
//
// The house: 200 articles with a dated price every 30 days over three years (7,400 rows of
// s_pricelist), 20 rate codes (half of them with the special-day letters "AB") with a row per
// article every 90 days (52,000 rows of s_guest_p, weekday and special-day values on every
// third), 60 marked days of types A, B and C.
//
// Case:
//   (d) rate-code value   20,000 values of (code, article, day) drawn from a fixed sequence
//                         over the three years, a rule object per round (it reads each code's
//                         entry once) under one read transaction, as its callers run it. Floor (rate_code_floor.cpp): the same reads as the
//                         rule's run, each a prepared indexed range read once, on one
//                         connection (hqvar, hqfix attached) in one read transaction: the
//                         code's entry per code, an article's dated prices, a code's rows of
//                         an article and the house's marked days; per value the row in force,
//                         the standard price and the marked day picked in memory, and the rule
//                         in C++. Each value's price is compared first.
//
// Output:  (d) ...: engine <ms> ms, floor <ms> ms, ratio <r>
// HQ_BENCH_ROUNDS=n runs n rounds in place of 7 (for a profiler).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "rate_code_floor.h"
#include "engines/prices/rate_code_value.h"
#include "platform/db/session.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;

namespace {

constexpr int k_articles = 200;
constexpr int k_codes = 20;
constexpr int k_days = 3 * 365;
constexpr int k_lookups = 20000;
const int k_rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 7;

QString t(const char* s) { return QString::fromLatin1(s); }
QString article_of(int n) { return QStringLiteral("A%1").arg(n, 7, 10, QLatin1Char('0')); }
QString code_of(int n) { return QStringLiteral("RC%1").arg(n, 2, 10, QLatin1Char('0')); }
const xbase::date first = ymd(2030, 1, 1);

void fill_house(house_fixture& h)
{
    h.house();
    for (int c = 0; c < k_codes; ++c)
        h.code(t("ratecode"), code_of(c), c % 2 ? QString() : QString(100, u' ') + t("AB"));
    h.hold_rows();
    for (int a = 0; a < k_articles; ++a) {
        const QString art = article_of(a);
        for (int p = 0; p * 30 < k_days + 30; ++p)
            h.insert(t("s_pricelist"), {{t("article"), art}, {t("pricedate"), first.add_days(30 * p)},
                                        {t("pricea"), decimal(50 + (a + p) % 40)}, {t("pricec"), t("EUR ")}});
        for (int c = 0; c < k_codes; ++c)
            for (int p = 0; p * 90 < k_days; ++p) {
                fixtures::row r{{t("guest"), engines::prices::rate_code_value::owner(code_of(c))}, {t("orgc"), h.org()}, {t("firmc"), h.firm()},
                                {t("article"), art}, {t("pricedate"), first.add_days(90 * p)}, {t("jdiscount"), decimal(5 + c)},
                                {t("guestpr"), c % 3 == 0 ? t("P ") : c % 3 == 1 ? t("V ") : t("  ")}};
                if ((a + p) % 3 == 0)
                    r.insert(r.end(), {{t("jdis6"), decimal(8)}, {t("jdisa"), decimal(12)}, {t("jdisb"), decimal(15)}});
                h.insert(t("s_guest_p"), r);
            }
    }
    for (int m = 0; m < 60; ++m) {
        const xbase::date d = first.add_days(m * 18 + 3);
        h.insert(t("s_days"), {{t("dday"), d}, {t("ddayto"), d.add_days(m % 3)}, {t("daytype"), QString(QChar(u'A' + m % 3))}});
    }
    h.release_rows();
}

struct lookup {
    QString code, article;
    xbase::date day;
};

std::vector<lookup> lookups()
{
    std::vector<lookup> out;
    out.reserve(k_lookups);
    unsigned x = 4711;
    auto next = [&x](unsigned n) {
        x = x * 1103515245u + 12345u;
        return int((x >> 8) % n);
    };
    for (int i = 0; i < k_lookups; ++i) {
        const int c = next(k_codes), a = next(k_articles), d = next(k_days);
        out.push_back({code_of(c), article_of(a), first.add_days(d)});
    }
    return out;
}

void case_rate_code_value(house_fixture& h)
{
    const auto seq = lookups();
    const framework::house_key house = h.key();
    double engine_sum = 0;
    // A run as its callers make one: under one read transaction, as a price plan's fill reads.
    auto engine = [&] {
        engine_sum = 0;
        const db::read_transaction reading(h.session());
        engines::prices::rate_code_value rule(h.session(), t("  "), 2);
        for (const lookup& l : seq)
            engine_sum += rule.on(house, l.code, l.article, l.day).price.to_double();
    };

    // the floor: the same reads once each, on one connection in one read transaction
    // (rate_code_floor.cpp)
    const QByteArray pool(6, ' '), form(10, ' '), field = xbase::padr(t("ratecode"), 10).toLatin1();
    bench::rate_code_floor raw(h.installation()->database_file(t("hqvar")), h.installation()->database_file(t("hqfix")),
                               house.org().toLatin1(), house.firm().toLatin1(), pool, form, field, ' ', 2);
    std::vector<bench::rate_code_floor::ask> asks;
    for (const lookup& l : seq)
        asks.push_back({xbase::padr(l.code, 15).toLatin1(), engines::prices::rate_code_value::owner(l.code).toLatin1(),
                        xbase::padr(l.article, 8).toLatin1(), l.day.jdn()});
    double floor_sum = 0;
    auto floor = [&] { floor_sum = raw.run(asks); };
    // each value's price and the sums compared, the rule's first run and the floor's
    {
        std::vector<double> by_floor;
        floor_sum = raw.run(asks, &by_floor);
        engines::prices::rate_code_value rule(h.session(), t("  "), 2);
        bench::answer code_prices, floor_prices;
        engine_sum = 0;
        for (size_t i = 0; i < seq.size(); ++i) {
            const double p = rule.on(house, seq[i].code, seq[i].article, seq[i].day).price.to_double();
            engine_sum += p;
            code_prices.row((long long)i, std::llround(p * 100));
            floor_prices.row((long long)i, std::llround(by_floor[i] * 100));
        }
        bench::expect_same("(d) rate-code value, each value's price in hundredths", code_prices, floor_prices);
        if (std::abs(engine_sum - floor_sum) > 0.5)
            qFatal("the rate-code rule and its floor disagree: %.2f against %.2f", engine_sum, floor_sum);
    }
    engine(), floor();  // warm
    const bench::comparison r =
        bench::compare("(d) rate-code value x 20,000 on 20 codes, 200 articles, 52,000 rows", engine, floor, k_rounds, {"engine", "floor", 1});
    std::printf("(d) one value: %.2f us\n", r.code * 1000 / k_lookups);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    house_fixture h;
    const double filled = bench::ms([&] { fill_house(h); });
    std::fprintf(stderr, "house filled in %.0f ms\n", filled);
    case_rate_code_value(h);
    return 0;
}
