// (b) prices: the price upload's "prices" and "articles" of 300 articles with 400 dated prices
// each and the rate-plan series of 20 published plans over 15 articles each (a plain plan
// price from two dates), the code's lists against a SQL window query of the base price per
// article and day (each row with the day the next one begins) and the plan entries read once
// through the sqlite3 C API. Both sides must give the same lists.
#include <cstdio>
#include <map>

#include <sqlite3.h>

#include "../bench_raw.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/house_prices.h"
#include "engines/sync/price_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int articles = 300, prices_per_article = 400, plans = 20, plan_articles = 15;

QString article(int a) { return s("ART%1").arg(a, 3, 10, QLatin1Char('0')); }
QString plan(int p) { return s("PL%1").arg(p, 2, 10, QLatin1Char('0')); }

void fill(house_fixture& h, const xbase::date& today)
{
    h.house();
    h.hold_rows();
    for (int a = 0; a < articles; ++a) {
        h.article(article(a));
        for (int d = 0; d < prices_per_article; ++d)
            h.insert(s("s_pricelist"), {{s("article"), article(a)}, {s("pricedate"), today.add_days(d - 100)},
                                        {s("pricea"), xbase::decimal::from_raw(4000 + (a * 37 + (d / 3) * 11) % 3000, 2)}});
    }
    for (int p = 0; p < plans; ++p) {
        h.insert(s("c_code"), {{s("field"), s("ratecode")}, {s("code"), plan(p)}, {s("public"), s("Y")}});
        for (int k = 0; k < plan_articles; ++k)
            for (int e = 0; e < 2; ++e)
                h.insert(s("s_guest_p"), {{s("guest"), s("X$") + plan(p)}, {s("orgc"), h.org()}, {s("firmc"), h.firm()},
                                          {s("article"), article((p * 13 + k) % articles)}, {s("pricedate"), today.add_days(e ? 120 : -10)},
                                          {s("jdiscount"), xbase::decimal::from_raw(5000 + p * 100 + k * 7 + e * 250, 2)},
                                          {s("guestpr"), s("P")}});
    }
    h.release_rows();
}

QString cents(long long c) { return QString::number(c); }

// The floor: article names, the price rows with the day the next row of their article begins
// (a window query), the published plans' entries; the plan series computed from them.
struct floor_lists {
    bench::raw_db db;
    sqlite3_stmt *names, *rows, *entries;
    explicit floor_lists(const house_fixture& h) : db(h.installation()->database_file(s("hqvar")))
    {
        db.exec(("ATTACH DATABASE '" + h.installation()->database_file(s("hqshared")).toUtf8() + "' AS shared").constData());
        db.exec(("ATTACH DATABASE '" + h.installation()->database_file(s("hqfix")).toUtf8() + "' AS fix").constData());
        names = db.prepare("SELECT article, artd1 FROM s_article WHERE _del = 0 AND org = '001' AND firm = '001'");
        rows = db.prepare("SELECT article, pricedate, pricea, LEAD(pricedate) OVER (PARTITION BY article ORDER BY pricedate) "
                          "FROM s_pricelist WHERE _del = 0 AND org = '001' AND firm = '001' AND \"delete\" <> 'Y' "
                          "ORDER BY article, pricedate");
        entries = db.prepare("SELECT p.guest, p.article, p.pricedate, p.jdiscount FROM s_guest_p p JOIN fix.c_code c "
                             "ON c._del = 0 AND RTRIM(c.field) = 'ratecode' AND RTRIM(c.code) = SUBSTR(RTRIM(p.guest), 3) AND c.public = 'Y' "
                             "WHERE p._del = 0 AND p.org = '001' AND p.firm = '001' AND p.guest LIKE 'X$%' "
                             "ORDER BY p.guest, p.article, p.pricedate");
    }
    static QString text(sqlite3_stmt* st, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    }
    struct span {
        long long from, until, cents;  // until: the next row's day (0: none)
    };
    std::pair<QString, QString> run(const xbase::date& today)
    {
        QStringList prices, article_list;
        db.in_read_transaction([&] {
            std::map<QString, QString> name;
            while (sqlite3_step(names) == SQLITE_ROW)
                name[text(names, 0)] = text(names, 1).trimmed();
            std::map<QString, std::vector<span>> spans;
            QString last;
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const QString a = text(rows, 0);
                const long long day = sqlite3_column_int64(rows, 1), c = sqlite3_column_int64(rows, 2);
                prices << xbase::rtrim(a) + u'!' + xbase::dtos(xbase::date::from_jdn(day)) + cents(c);
                spans[a].push_back({day, sqlite3_column_int64(rows, 3), c});
                if (a != last)
                    article_list << xbase::rtrim(a) + u'!' + name[a];
                last = a;
            }
            const auto base = [&](const QString& a, long long day) -> long long {
                const std::vector<span>& v = spans[a];
                auto it = std::upper_bound(v.begin(), v.end(), day, [](long long d, const span& x) { return d < x.from; });
                return it == v.begin() ? 0 : std::prev(it)->cents;
            };
            struct entry {
                QString guest, article;
                long long day, price;
            };
            std::vector<entry> es;
            while (sqlite3_step(entries) == SQLITE_ROW)
                es.push_back({text(entries, 0), text(entries, 1), sqlite3_column_int64(entries, 2), sqlite3_column_int64(entries, 3)});
            std::map<std::pair<QString, QString>, std::vector<const entry*>> groups;
            for (const entry& e : es)
                groups[{e.guest, e.article}].push_back(&e);
            std::map<std::pair<QString, xbase::date>, long long> series;
            const long long yesterday = today.jdn() - 1;
            for (const entry& e : es) {
                std::vector<long long> days{yesterday, e.day};
                for (const span& x : spans[e.article])
                    if (x.from >= today.jdn())
                        days.push_back(x.from);
                std::sort(days.begin(), days.end());
                days.erase(std::unique(days.begin(), days.end()), days.end());
                const QString key = xbase::rtrim(e.article) + u'@' + xbase::padr(e.guest.mid(2), 8);
                for (long long day : days) {
                    const entry* force = nullptr;
                    for (const entry* x : groups[{e.guest, e.article}])
                        if (x->day <= day)
                            force = x;
                    const long long b = base(e.article, day);
                    series[{key, xbase::date::from_jdn(day)}] = (force ? force->price : b) - b;
                }
            }
            QString key;
            long long value = 0;
            bool any = false;
            for (const auto& [k, v] : series) {
                if (any && key == k.first && value == v)
                    continue;
                prices << xbase::rtrim(k.first) + u'!' + xbase::dtos(k.second) + cents(v);
                key = k.first;
                value = v;
                any = true;
            }
        });
        return {prices.join(u';'), article_list.join(u';')};
    }
};

void run()
{
    os::clock::set(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
    const xbase::date today = ymd(2027, 3, 1);
    house_fixture h;
    const double filled = bench::ms([&] { fill(h, today); });
    std::printf("house of %d articles x %d prices, %d plans filled in %.0f ms\n", articles, prices_per_article, plans, filled);
    fixtures::recording_run r(h, s("nelv"));
    r.connect(s("WEB1"), {{s("in_server"), xbase::value(s("booking.test"))}});
    framework::g().inst.g_currency = s("EUR ");
    floor_lists floor(h);
    engines::sync::price_lists lists;
    const auto code = [&] {
        engines::sync::house_prices prices(r);
        lists = engines::sync::price_upload_lists(r, prices);
    };
    code();
    const auto [floor_prices, floor_articles] = floor.run(today);
    if (lists.prices.isEmpty() || lists.prices != floor_prices || lists.articles != floor_articles) {
        const QStringList a = lists.prices.split(u';'), b = floor_prices.split(u';');
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        std::fprintf(stderr, "prices: the floor's lists differ (%lld/%lld entries; first difference %s | %s; articles %s)\n",
                     (long long)a.size(), (long long)b.size(), qPrintable(a.value(i)), qPrintable(b.value(i)),
                     lists.articles == floor_articles ? "same" : "differ");
        std::exit(1);
    }
    std::printf("prices: one build %.0f ms, %lld characters\n", bench::ms(code), (long long)lists.prices.size());
    bench::compare("prices: 300 articles x 400 prices, 20 plans x 15 articles", code, [&] { floor.run(today); }, 7,
                   {"build", "window query"});
    os::clock::reset();
}

const bool registered = bench::add_case("prices", run);

}  // namespace
