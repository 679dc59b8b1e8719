// The value of a rate code on a day and the price it gives, on the files and on the server:
// one table of days through the rule (the row in force, weekday and special-day values, the
// modes, the standard price where nothing applies), over one house's rows.
#include <QtTest>

#include "engines/prices/rate_code_value.h"
#include "fixtures/house_fixture.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::prices::rate_code_value;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

}  // namespace

// Each test gets a house of its own: init() fills it with standard prices, marked days, codes and
// rate rows, the test asks rate_code_value about single days, and cleanup() drops it. A row added
// inside one test therefore never reaches another.
class test_rate_code_value : public QObject {
    Q_OBJECT

    std::unique_ptr<house_fixture> h;

    // Stores one rate row, in force from its date until a newer row of the same code and article.
    // base counts when no weekday or special-day value applies; more adds those columns, or
    // guestpr for the row's own mode. Without guestpr the mode passed to the rule decides.
    void row(const char* code, const char* article, xbase::date from, const char* base, const fixtures::row& more = {})
    {
        // The guest column carries the code as owner() spells it: BAR becomes X$BAR followed by
        // five blanks.
        fixtures::row r{{s("org"), h->org()},
                        {s("firm"), h->firm()},
                        {s("guest"), rate_code_value::owner(s(code))},
                        {s("orgc"), h->org()},
                        {s("firmc"), h->firm()},
                        {s("article"), s(article)},
                        {s("pricedate"), from},
                        {s("jdiscount"), dec(base)}};
        r.insert(r.end(), more.begin(), more.end());
        h->insert(s("s_guest_p"), r);
    }

private slots:
    void init()
    {
        h = std::make_unique<house_fixture>();
        h->house();
        // the standard prices: 100.00 from 2030, 120.00 from June; breakfast 20.00
        for (const auto& [article, from, price] :
             {std::tuple{"BED", ymd(2030, 1, 1), "100"}, {"BED", ymd(2030, 6, 1), "120"}, {"BRKF", ymd(2030, 1, 1), "20"}})
            h->insert(s("s_pricelist"), {{s("org"), h->org()}, {s("firm"), h->firm()}, {s("article"), s(article)},
                                         {s("pricedate"), from}, {s("pricea"), dec(price)}, {s("pricec"), s("EUR")}});
        // marked days: Tuesday 2030-03-05 type A, 2030-03-12 .. 14 type B, 2030-03-19 type C
        for (const auto& [from, to, type] : {std::tuple{ymd(2030, 3, 5), ymd(2030, 3, 5), "A"}, {ymd(2030, 3, 12), ymd(2030, 3, 14), "B"},
                                             {ymd(2030, 3, 19), ymd(2030, 3, 19), "C"}})
            h->insert(s("s_days"), {{s("org"), h->org()}, {s("firm"), h->firm()}, {s("dday"), from}, {s("ddayto"), to},
                                    {s("daytype"), s(type)}});
        // The blanks put A and B at positions 101 and 102 of this text. They tie type A to jdisa
        // and type B to jdisb; C is missing here, so 2030-03-19 falls back to the weekday rule.
        h->code(s("ratecode"), s("BAR"), QString(100, u' ') + s("AB"));
        h->code(s("ratecode"), s("FIX"), QString());
        h->code(s("ratecode"), s("OFF"), QString());
        h->code(s("ratecode"), s("ZERO"), QString());
        // Written straight into c_code because the entry needs its delete mark. GONE also gets a
        // rate row below, so the test shows that the mark alone keeps that row from being used.
        h->insert(s("c_code"), {{s("field"), s("ratecode")}, {s("code"), s("GONE")}, {s("delete"), s("Y")}});
        // BAR: 10 % off, 20 % on Sundays (weekday 7), Monday's value 0; 30 % on A, 40 % on B
        row("BAR", "BED", ymd(2030, 1, 1), "10",
            {{s("jdis7"), dec("20")}, {s("jdis1"), dec("0")}, {s("jdisa"), dec("30")}, {s("jdisb"), dec("40")}});
        // from April a new row of BAR: 5 %, no special days
        row("BAR", "BED", ymd(2030, 4, 1), "5");
        // breakfast: 50 % off on BAR all year
        row("BAR", "BRKF", ymd(2030, 1, 1), "50");
        // With mode P the value is itself the price: 75.00 on Thursday 2030-03-07, but 60.00 on
        // Wednesday 2030-03-06 through jdis3.
        row("FIX", "BED", ymd(2030, 1, 1), "75", {{s("guestpr"), s("P")}, {s("jdis3"), dec("60")}});
        // from May FIX asks 0 but 60 on Wednesdays: a fixed price of 0 is no price; OFF and
        // ZERO take 0 off from May: the standard price
        row("FIX", "BED", ymd(2030, 5, 1), "0", {{s("guestpr"), s("P")}, {s("jdis3"), dec("60")}});
        row("OFF", "BED", ymd(2030, 5, 1), "0", {{s("guestpr"), s("V")}});
        row("ZERO", "BED", ymd(2030, 5, 1), "0");
        // Mode V takes an amount off: 100 less 12.5 gives 87.50 in March. This older row is stored
        // after the one from May, so the choice has to follow pricedate and not the order of
        // insertion.
        row("OFF", "BED", ymd(2030, 1, 1), "12.5", {{s("guestpr"), s("V")}});
        row("GONE", "BED", ymd(2030, 1, 1), "50", {{s("guestpr"), s("P")}});
    }
    void cleanup() { h.reset(); }

    // 2030-06-02 is a Sunday, yet 5 % applies and not 20 %: the April row replaces the January row
    // whole, its weekday values included, so 120 less 5 % gives 114.00.
    void days_through_the_rule()
    {
        struct day_case {
            const char* what;
            const char* code;
            const char* article;
            xbase::date day;
            // listed tells whether the code is a valid rate code, row whether a rate row was in
            // force. FIX on BRKF is listed without a row and gets the standard 20.00; GONE has
            // neither, in spite of its stored row.
            bool listed, row;
            const char* value;
            const char* price;
        } cases[] = {
            {"base value, percent off", "BAR", "BED", ymd(2030, 3, 6), true, true, "10", "90.00"},
            {"Sunday's own value", "BAR", "BED", ymd(2030, 3, 10), true, true, "20", "80.00"},
            {"Monday's 0 keeps the base", "BAR", "BED", ymd(2030, 3, 11), true, true, "10", "90.00"},
            {"marked day A: the first special value", "BAR", "BED", ymd(2030, 3, 5), true, true, "30", "70.00"},
            {"inside the period of B: the second", "BAR", "BED", ymd(2030, 3, 13), true, true, "40", "60.00"},
            {"type C is not listed: the weekday rule", "BAR", "BED", ymd(2030, 3, 19), true, true, "10", "90.00"},
            {"another article of the code: its own row and price", "BAR", "BRKF", ymd(2030, 3, 6), true, true, "50", "10.00"},
            {"an article without a row of the code: its standard price", "FIX", "BRKF", ymd(2030, 3, 6), true, false, "0", "20.00"},
            {"the newer row from April", "BAR", "BED", ymd(2030, 4, 2), true, true, "5", "95.00"},
            {"the newer row on the new standard price", "BAR", "BED", ymd(2030, 6, 2), true, true, "5", "114.00"},
            {"before any row: the standard price", "BAR", "BED", ymd(2029, 12, 31), true, false, "0", "0.00"},
            {"fixed price", "FIX", "BED", ymd(2030, 3, 7), true, true, "75", "75.00"},
            {"fixed price of the weekday", "FIX", "BED", ymd(2030, 3, 6), true, true, "60", "60.00"},
            {"a fixed price of 0 is no price", "FIX", "BED", ymd(2030, 5, 2), true, true, "0", "0.00"},
            {"a fixed price of 0, the weekday's own", "FIX", "BED", ymd(2030, 5, 1), true, true, "60", "60.00"},
            {"0 off: the standard price", "OFF", "BED", ymd(2030, 5, 2), true, true, "0", "100.00"},
            {"0 % off: the standard price", "ZERO", "BED", ymd(2030, 5, 2), true, true, "0", "100.00"},
            {"amount off", "OFF", "BED", ymd(2030, 3, 6), true, true, "12.5", "87.50"},
            {"a deleted code is no rate code", "GONE", "BED", ymd(2030, 3, 6), false, false, "0", "100.00"},
            {"a code not in the list", "NONE", "BED", ymd(2030, 3, 6), false, false, "0", "100.00"},
        };
        // The blank mode makes rows without guestpr percentages; 2 is the number of decimals. One
        // rule object answers all cases, so a result wrongly carried over between codes, articles
        // or days would show up.
        rate_code_value rule(h->session(), s("  "), 2);
        for (const day_case& c : cases) {
            engines::prices::rate_code_day got;
            // A thrown error becomes a failure with its own text. QFAIL, like the checks below,
            // returns from the test, so the first bad case ends the loop.
            try {
                got = rule.on(h->key(), s(c.code), s(c.article), c.day);
            } catch (const std::exception& e) {
                QFAIL(e.what());
            }
            // The checks go from code to row to value to price, so the first one to fail shows how
            // far the answer was still right.
            QVERIFY2(got.listed == c.listed, c.what);
            QVERIFY2(got.row == c.row, c.what);
            QVERIFY2(got.value == dec(c.value), c.what);
            QVERIFY2(got.price == dec(c.price), qPrintable(s(c.what) + u' ' + QString::fromStdString(got.price.to_string())));
        }
    }

    // The installation's mode serves rows without their own; rounding follows the setting.
    void installation_mode_and_rounding()
    {
        // Newer than FIX's January row and without guestpr or jdis3, so on Wednesday 2030-03-06
        // neither mode P nor the 60 of the old row carries over.
        row("FIX", "BED", ymd(2030, 3, 1), "33.333");
        // Here the installation's mode reads 33.333 as a price, rounded to 33.33; the blank mode
        // below reads the same row as a percentage.
        rate_code_value as_price(h->session(), s("P "), 2);
        QCOMPARE(as_price.on(h->key(), s("FIX"), s("BED"), ymd(2030, 3, 6)).price, dec("33.33"));
        rate_code_value percent(h->session(), s("  "), 0);
        // 100 less 33.33 %: 66.67, rounded to whole units
        QCOMPARE(percent.on(h->key(), s("FIX"), s("BED"), ymd(2030, 3, 6)).price, dec("67"));
        // The key is always ten characters: a code of eight fills it, a shorter one is trimmed on
        // both sides and padded with blanks on the right.
        QCOMPARE(rate_code_value::owner(s("ABCDEFGH")), s("X$ABCDEFGH"));
        QCOMPARE(rate_code_value::owner(s(" ABC ")), s("X$ABC     "));
    }
};

QTEST_MAIN(test_rate_code_value)
#include "test_rate_code_value.moc"
