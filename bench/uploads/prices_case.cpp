// (b) prices: the price upload's "prices" and "articles" of 300 articles with 400 dated prices
// each and the rate-plan series of 20 published plans over 15 articles each (a plain plan
// price from two dates), the code's lists against a SQL window query of the base price per
// article and day (each row with the day the next one begins) and the plan entries read once
// through the sqlite3 C API. Both sides must give the same lists.
#include <cstdio>

#include "prices_floor.h"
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

// Prices run from 100 days before `today` to 299 days after it, so the lists hold past, present
// and coming prices.
void fill(house_fixture& h, const xbase::date& today)
{
    h.house();
    h.hold_rows();
    for (int a = 0; a < articles; ++a) {
        h.article(article(a));
        // Dividing d by 3 keeps a price for three rows in a row, so many base rows change nothing.
        // Raw values are hundredths: article 1 at d = 4 gets 4000 + 37 + 11 = 4048, or 40.48.
        for (int d = 0; d < prices_per_article; ++d)
            h.insert(s("s_pricelist"), {{s("article"), article(a)}, {s("pricedate"), today.add_days(d - 100)},
                                        {s("pricea"), xbase::decimal::from_raw(4000 + (a * 37 + (d / 3) * 11) % 3000, 2)}});
    }
    // Each plan needs its published code as well as its entries, since the floor joins the two and
    // drops entries without one.
    for (int p = 0; p < plans; ++p) {
        h.insert(s("c_code"), {{s("field"), s("ratecode")}, {s("code"), plan(p)}, {s("public"), s("Y")}});
        // Neighbouring plans overlap by two articles: plan 0 covers 0 to 14 and plan 1 covers 13
        // to 27. An article can thus have several series, which must stay apart.
        for (int k = 0; k < plan_articles; ++k)
            for (int e = 0; e < 2; ++e)
                h.insert(s("s_guest_p"), {{s("guest"), s("X$") + plan(p)}, {s("orgc"), h.org()}, {s("firmc"), h.firm()},
                                          {s("article"), article((p * 13 + k) % articles)}, {s("pricedate"), today.add_days(e ? 120 : -10)},
                                          {s("jdiscount"), xbase::decimal::from_raw(5000 + p * 100 + k * 7 + e * 250, 2)},
                                          {s("guestpr"), s("P")}});
    }
    h.release_rows();
}

void run()
{
    // Must be the same day as `today` below: the code's lists are built without a date argument,
    // while the floor is handed `today`.
    os::clock::set(QDateTime(QDate(2027, 3, 1), QTime(12, 0)));
    const xbase::date today = ymd(2027, 3, 1);
    house_fixture h;
    const double filled = bench::ms([&] { fill(h, today); });
    std::printf("house of %d articles x %d prices, %d plans filled in %.0f ms\n", articles, prices_per_article, plans, filled);
    fixtures::recording_run r(h, s("nelv"));
    r.connect(s("WEB1"), {{s("in_server"), xbase::value(s("booking.test"))}});
    framework::g().inst.g_currency = s("EUR ");
    bench::uploads::prices_floor floor(h.installation()->database_file(s("hqvar")), h.installation()->database_file(s("hqshared")),
                                      h.installation()->database_file(s("hqfix")));
    engines::sync::price_lists lists;
    // A new `house_prices` for each build puts its construction inside the measured time and lets
    // no instance carry over from one round to the next.
    const auto code = [&] {
        engines::sync::house_prices prices(r);
        lists = engines::sync::price_upload_lists(r, prices);
    };
    code();
    const auto [floor_prices, floor_articles] = floor.run(today.jdn());
    if (lists.prices.isEmpty() || lists.prices != floor_prices || lists.articles != floor_articles) {
        // Two long lists are hard to compare by eye, so this finds the first entry that differs.
        // If one list is merely shorter, `i` stops at its end and value(i) gives an empty string
        // instead of reading past it.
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
    // The floor's result is dropped here, as equality has been settled above; only its time counts
    // from now on.
    bench::compare("prices: 300 articles x 400 prices, 20 plans x 15 articles", code, [&] { floor.run(today.jdn()); }, 7,
                   {"build", "window query"});
    // Gives the next case in this process an unpinned clock.
    os::clock::reset();
}

const bool registered = bench::add_case("prices", run);

}  // namespace
