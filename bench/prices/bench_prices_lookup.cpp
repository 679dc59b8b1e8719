// bench_prices_lookup: the price valid on a day (engines::dated_values::price_on, the one
// lookup of every reader) against the raw SQL of the same rule on the same index through the
// sqlite3 C API. Interleaved rounds; the figure is the median of the per-round ratios
// (goal 1.5, and a lookup under 20 us warm).
//
// The installation: 20 houses of 2,000 articles each, every article with three years of dated
// prices (a change every 30 days, 37 rows; a tenth of them formula rows): 1,480,000 rows.
//
// Case:
//   (a) lookup   1,000,000 lookups of a house, an article and a day drawn from a fixed
//                sequence over the three years and a month before them.
//
// Output:  (a) ...: lookup <ms> ms, raw <ms> ms, ratio <r>, <us> us a lookup
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "engines/dated_values.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;

namespace {

constexpr int k_houses = 20;
constexpr int k_articles = 2000;
constexpr int k_rows_each = 37;   // every 30 days over three years
constexpr int k_lookups = 1000000;
constexpr int k_rounds = 5;

QString t(const char* s) { return QString::fromLatin1(s); }
QString house_of(int n) { return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0')); }
QString code_of(int n) { return QStringLiteral("A%1").arg(n, 7, 10, QLatin1Char('0')); }

void fill(house_fixture& h)
{
    h.house();
    h.hold_rows();
    const xbase::date first = ymd(2030, 1, 1);
    const xbase::value eur(t("EUR "));
    const xbase::value org(h.org());
    int n = 0;
    for (int f = 0; f < k_houses; ++f)
        for (int a = 0; a < k_articles; ++a)
            for (int p = 0; p < k_rows_each; ++p, ++n)
                h.insert(t("s_pricelist"), {{t("org"), org},
                                            {t("firm"), xbase::value(house_of(f))},
                                            {t("article"), xbase::value(code_of(a))},
                                            {t("pricedate"), xbase::value(first.add_days(30 * p))},
                                            {t("pricea"), xbase::value(decimal(10 + (n % 90)))},
                                            {t("pricec"), eur},
                                            {t("pfunction"), xbase::value(n % 10 == 0 ? t("price * 1.1") : QString())}});
    h.release_rows();
}

struct lookup {
    QString firm, article;
    QByteArray firm8, article8;
    xbase::date day;
};

std::vector<lookup> lookups()
{
    std::vector<lookup> out;
    out.reserve(k_lookups);
    unsigned x = 4711;
    const auto next = [&x] { return x = x * 1103515245u + 12345u, x >> 8; };
    const xbase::date start = ymd(2029, 12, 2);
    for (int i = 0; i < k_lookups; ++i) {
        const QString firm = house_of(int(next() % k_houses));
        const QString article = xbase::padr(code_of(int(next() % k_articles)), 8);
        out.push_back({firm, article, firm.toUtf8(), article.toUtf8(), start.add_days(int(next() % (30 * k_rows_each + 30)))});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    house_fixture h;
    std::printf("filling %d houses x %d articles x %d prices ...\n", k_houses, k_articles, k_rows_each);
    std::fflush(stdout);
    fill(h);
    bench::raw_db raw(h.installation()->database_file(t("hqvar")));
    const std::vector<lookup> seq = lookups();
    db::session& s = h.session();
    const QString org = h.org();
    const QByteArray org8 = org.toUtf8();
    sqlite3_stmt* seek = raw.prepare(
        "SELECT pricea, pricec FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate <= ?4 "
        "ORDER BY pricedate DESC LIMIT 1");
    decimal sum_lookup;
    double sum_raw = 0;
    auto code = [&] {
        sum_lookup = decimal();
        for (const lookup& l : seq)
            if (const auto p = engines::dated_values::price_on(s, org, l.firm, l.article, l.day))
                sum_lookup += p->pricea;
    };
    auto floor = [&] {
        sum_raw = 0;
        for (const lookup& l : seq) {
            sqlite3_reset(seek);
            sqlite3_bind_text(seek, 1, org8.constData(), int(org8.size()), SQLITE_STATIC);
            sqlite3_bind_text(seek, 2, l.firm8.constData(), int(l.firm8.size()), SQLITE_STATIC);
            sqlite3_bind_text(seek, 3, l.article8.constData(), int(l.article8.size()), SQLITE_STATIC);
            sqlite3_bind_int64(seek, 4, l.day.jdn());
            if (sqlite3_step(seek) == SQLITE_ROW)
                sum_raw += double(sqlite3_column_int64(seek, 0));
        }
    };
    code(), floor();  // warm, and the two agree (the store keeps amounts in hundredths)
    if (std::abs(sum_lookup.to_double() * 100 - sum_raw) > 0.5)
        qFatal("the lookup and its floor disagree: %s against %.2f", sum_lookup.to_string().c_str(), sum_raw);
    const bench::comparison r = bench::compare("(a) price on a day x 1,000,000, 20 houses x 2,000 articles x 37 prices", code,
                                               floor, k_rounds, {"lookup", "raw", 1});
    std::printf("(a) %.2f us a lookup\n", r.code * 1000.0 / k_lookups);
    return 0;
}
