// bench_prices_lookup: the price valid on a day (engines::common::dated_values::price_on, the one
// lookup of every reader) against the raw SQL of the same rule on the same index through the
// sqlite3 C API (price_on_floor.cpp). Interleaved rounds; the figure is the median of the
// per-round ratios (goal 1.5, and a lookup under 20 us warm).
//
// The installation: 20 houses of 2,000 articles each, every article with three years of dated
// prices (a change every 30 days, 37 rows; a tenth of them formula rows): 1,480,000 rows.
//
// Case:
//   (a) lookup   1,000,000 lookups of a house, an article and a day drawn from a fixed
//                sequence over the three years and a month before them, against one seek
//                a lookup of the row the lookup reads (the live row not marked deleted, its
//                price, currency and day), each in a read transaction of its own, as each
//                call sees what other desks committed before it (each lookup's three values
//                compared first, then the sums of them); then the same against the seeks
//                all under one read transaction, and the lookups by a caller that holds one
//                read transaction over them.
//
// Output:  (a) ...: lookup <ms> ms, raw <ms> ms, ratio <r>, <us> us a lookup
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "price_on_floor.h"
#include "engines/common/dated_values.h"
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
int k_lookups = 1000000;  // the first argument may give fewer, the second the rounds
int k_rounds = 3;

QString t(const char* s) { return QString::fromLatin1(s); }
QString house_of(int n) { return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0')); }
QString code_of(int n) { return QStringLiteral("A%1").arg(n, 7, 10, QLatin1Char('0')); }

// Written by the sqlite3 C API on a writer of the raw kit in one transaction: a million and a
// half rows through the fixture's buffers would take minutes and gigabytes before the first
// round.
void fill(house_fixture& h)
{
    h.house();
    bench::raw_writer writer(h.installation()->database_file(t("hqvar")));
    sqlite3* const db = writer.handle();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* add = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO s_pricelist (org, firm, article, pricedate, pricea, pricec, pfunction, \"delete\", user, "
                           "_del, _ver) VALUES (?1, ?2, ?3, ?4, ?5, 'EUR ', ?6, ' ', 'BENCH     ', 0, 1)",
                           -1, &add, nullptr)
        != SQLITE_OK)
        qFatal("fill: %s", sqlite3_errmsg(db));
    const QByteArray org = h.org().toUtf8();
    const xbase::date first = ymd(2030, 1, 1);
    int n = 0;
    for (int f = 0; f < k_houses; ++f) {
        const QByteArray firm = house_of(f).toUtf8();
        for (int a = 0; a < k_articles; ++a) {
            const QByteArray article = xbase::padr(code_of(a), 8).toUtf8();
            for (int p = 0; p < k_rows_each; ++p, ++n) {
                sqlite3_reset(add);
                sqlite3_bind_text(add, 1, org.constData(), int(org.size()), SQLITE_STATIC);
                sqlite3_bind_text(add, 2, firm.constData(), int(firm.size()), SQLITE_STATIC);
                sqlite3_bind_text(add, 3, article.constData(), int(article.size()), SQLITE_STATIC);
                sqlite3_bind_int64(add, 4, first.add_days(30 * p).jdn());
                sqlite3_bind_int64(add, 5, (10 + n % 90) * 100);  // hundredths
                sqlite3_bind_text(add, 6, n % 10 == 0 ? "price * 1.1" : "", -1, SQLITE_STATIC);
                if (sqlite3_step(add) != SQLITE_DONE)
                    qFatal("fill: %s", sqlite3_errmsg(db));
            }
        }
    }
    sqlite3_finalize(add);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("fill: %s", sqlite3_errmsg(db));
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
    if (argc > 1)
        k_lookups = std::max(1, atoi(argv[1]));
    if (argc > 2)
        k_rounds = std::max(1, atoi(argv[2]));
    house_fixture h;
    std::printf("filling %d houses x %d articles x %d prices ...\n", k_houses, k_articles, k_rows_each);
    std::fflush(stdout);
    std::printf("filled in %.0f ms\n", bench::ms([&] { fill(h); }));
    std::fflush(stdout);
    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        engines::common::dated_values::price_on(earlier, framework::house_key(h.org(), house_of(0)), xbase::padr(code_of(0), 8), ymd(2030, 6, 1));
    }
    bench::raw_db raw(h.installation()->database_file(t("hqvar")));
    const std::vector<lookup> seq = lookups();
    db::session& s = h.session();
    const QString org = h.org();
    bench::price_on_floor seeks(raw, org.toUtf8());
    std::vector<bench::price_on_floor::lookup> raw_seq;
    raw_seq.reserve(seq.size());
    for (const lookup& l : seq)
        raw_seq.push_back({l.firm8, l.article8, l.day.jdn()});
    bench::answer code_answer, floor_answer;
    // Each lookup's price, currency and day, as the floor's lines give them (the store keeps
    // amounts in hundredths and days as their numbers): compared once before the rounds.
    auto code_each = [&] {
        code_answer = {};
        long long k = 0;
        for (const lookup& l : seq) {
            if (const auto p = engines::common::dated_values::price_on(s, framework::house_key(org, l.firm), l.article, l.day))
                code_answer.row(k, (p->pricea * decimal(100)).to_int(), p->pricec, static_cast<long long>(p->pricedate.jdn()));
            else
                code_answer.row(k, "none");
            ++k;
        }
    };
    auto code = [&] {
        long long found = 0, days = 0, currencies = 0;
        decimal sum;
        for (const lookup& l : seq)
            if (const auto p = engines::common::dated_values::price_on(s, framework::house_key(org, l.firm), l.article, l.day)) {
                ++found;
                sum += p->pricea;
                days += p->pricedate.jdn();
                for (const QChar ch : p->pricec)
                    currencies += ch.unicode();
            }
        code_answer = bench::answer()
                          .row("found", found)
                          .row("sum in hundredths", (sum * decimal(100)).to_int())
                          .row("sum of the days", days)
                          .row("currencies", currencies);
    };
    // Each call sees what other desks committed before it, so the raw plan of the same promise
    // takes the file's lock and checks its journal once a lookup.
    auto floor_per_call = [&] { floor_answer = seeks.prices(raw_seq, true); };
    // The seeks all under one read transaction: one call's lock and journal check paid once.
    auto floor = [&] { floor_answer = seeks.prices(raw_seq, false); };
    code_each();
    floor_answer = seeks.prices(raw_seq, true, true);
    bench::expect_same("(a) price on a day, each lookup's price, currency and day", code_answer, floor_answer);
    code(), floor_per_call();  // warm, and the two agree
    bench::expect_same("(a) price on a day, a seek a call", code_answer, floor_answer);
    floor();
    bench::expect_same("(a) price on a day, the seeks under one lock", code_answer, floor_answer);
    const QByteArray name = QStringLiteral("(a) price on a day x %1, 20 houses x 2,000 articles x 37 prices").arg(k_lookups).toUtf8();
    const bench::comparison r = bench::compare(name.constData(), code, floor_per_call, k_rounds, {"lookup", "raw", 1});
    std::printf("(a) %.2f us a lookup\n", r.code * 1000.0 / k_lookups);
    const QByteArray one_lock = QStringLiteral("(a) the same %1 lookups, the floor's seeks under one lock").arg(k_lookups).toUtf8();
    bench::compare(one_lock.constData(), code, floor, k_rounds, {"lookup", "raw", 1});
    // A caller that prices many rows in a row holds one read transaction over its lookups.
    auto caller = [&] {
        const db::read_transaction reading(s);
        code();
    };
    const QByteArray held = QStringLiteral("(a) the same %1 lookups in the caller's read transaction").arg(k_lookups).toUtf8();
    const bench::comparison c = bench::compare(held.constData(), caller, floor, k_rounds, {"lookup", "raw", 1});
    std::printf("(a) %.2f us a lookup in the caller's read transaction\n", c.code * 1000.0 / k_lookups);
    return 0;
}
