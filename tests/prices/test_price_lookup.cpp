// The price valid on a day, as every reader finds it: one table of lookups (the day before
// an article's first row with another article's row just before it in the index, a search
// that runs past the last row, withdrawn rows, another house, the blank house of a
// parameter package, another currency) run through the stored lookup, the batch memo of
// the invoice, a form's own cursor and the article price with its conversion; all must
// agree. The key house + article + day is unique on both stores, and a form's cursor sees
// its own unsaved rows and deletions while the stored lookup does not.
#include <QtTest>

#include <optional>

#include "engines/common/dated_values.h"
#include "engines/prices/article_price.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::prices::article_price;
using engines::common::dated_values;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const QString EUR = s("EUR ");
const QString USD = s("USD ");

// USD counts half a EUR.
article_price::exchange half_dollar()
{
    return [](const decimal& amount, const QString& from, const QString& to) {
        if (from.trimmed() == u"USD" && to.trimmed() == u"EUR")
            return (amount * dec("0.5")).round(2);
        return amount;
    };
}

void price(house_fixture& h, const QString& org, const QString& firm, const char* article, xbase::date day,
           const char* amount, const QString& currency = EUR, const fixtures::row& more = {})
{
    fixtures::row r{{s("org"), org},          {s("firm"), firm},           {s("article"), s(article)},
                    {s("pricedate"), day},    {s("pricea"), dec(amount)}, {s("pricec"), currency}};
    r.insert(r.end(), more.begin(), more.end());
    h.insert(s("s_pricelist"), r);
}

// In index order: the other house 001/000, then BED, ROOM and ZZZ of 001/001, ZZZ the last
// row of the table; the package's blank house sorts first.
void fill(house_fixture& h)
{
    h.house();
    const QString org = h.org(), firm = h.firm();
    price(h, s("   "), s("   "), "ROOM", ymd(2020, 1, 1), "11.00");
    price(h, org, s("000"), "ROOM", ymd(2031, 1, 1), "999.00");
    price(h, org, firm, "BED", ymd(2035, 1, 1), "20.00");
    price(h, org, firm, "DEL", ymd(2030, 6, 1), "7.00", EUR, {{s("delete"), s("Y")}});
    price(h, org, firm, "ROOM", ymd(2030, 1, 1), "80.00");
    price(h, org, firm, "ROOM", ymd(2030, 6, 1), "90.00", EUR, {{s("delete"), s("Y")}});
    price(h, org, firm, "ROOM", ymd(2030, 9, 1), "50.00", USD);
    price(h, org, firm, "ZZZ", ymd(2030, 3, 1), "5.00");
}

QString shown(const std::optional<dated_values::price>& p)
{
    return p ? QString::fromStdString(p->pricea.to_string()) + u' ' + p->pricec.trimmed() : s("none");
}

}  // namespace

class test_price_lookup : public QObject {
    Q_OBJECT

private slots:
    void every_reader_finds_the_same_price_data();
    void every_reader_finds_the_same_price();
    void a_day_is_stored_once();
    void a_forms_cursor_sees_its_own_buffer();
    void another_desks_price_seen_at_the_next_call();
};

void test_price_lookup::every_reader_finds_the_same_price_data()
{
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("day_text");        // yyyymmdd
    QTest::addColumn<QString>("expected");   // amount and currency, or "none"
    QTest::addColumn<QString>("in_euro");    // the article price converted into EUR

    QTest::newRow("before the first row, another article just before") << s("001") << s("ROOM") << s("20291231") << s("none") << s("0");
    QTest::newRow("on the row's own day") << s("001") << s("ROOM") << s("20300101") << s("80.00 EUR") << s("80.00");
    QTest::newRow("between two rows") << s("001") << s("ROOM") << s("20300531") << s("80.00 EUR") << s("80.00");
    QTest::newRow("a row marked deleted: the one before it") << s("001") << s("ROOM") << s("20300601") << s("80.00 EUR") << s("80.00");
    QTest::newRow("the day before the next row, past the deleted one") << s("001") << s("ROOM") << s("20300831") << s("80.00 EUR") << s("80.00");
    QTest::newRow("only a row marked deleted") << s("001") << s("DEL") << s("20300701") << s("none") << s("0");
    QTest::newRow("another currency") << s("001") << s("ROOM") << s("20300901") << s("50.00 USD") << s("25.00");
    QTest::newRow("after the article's last row") << s("001") << s("ROOM") << s("20400101") << s("50.00 USD") << s("25.00");
    QTest::newRow("past the table's last row") << s("001") << s("ZZZ") << s("20400101") << s("5.00 EUR") << s("5.00");
    QTest::newRow("past the end, the last row of another article") << s("001") << s("ZZZZ") << s("20400101") << s("none") << s("0");
    QTest::newRow("before the first row, another house just before") << s("001") << s("BED") << s("20341231") << s("none") << s("0");
    QTest::newRow("another house: its own rows only") << s("000") << s("ROOM") << s("20300701") << s("none") << s("0");
    QTest::newRow("another house on its row") << s("000") << s("ROOM") << s("20310601") << s("999.00 EUR") << s("999.00");
    QTest::newRow("the package's blank house") << s("   ") << s("ROOM") << s("20250101") << s("11.00 EUR") << s("11.00");
    QTest::newRow("no day") << s("001") << s("ROOM") << QString() << s("none") << s("0");
}

void test_price_lookup::every_reader_finds_the_same_price()
{
    QFETCH(QString, firm);
    QFETCH(QString, article);
    QFETCH(QString, day_text);
    QFETCH(QString, expected);
    QFETCH(QString, in_euro);
    const xbase::date day = xbase::date::from_dtos(day_text);
    house_fixture h;
    fill(h);
    const QString org = firm.trimmed().isEmpty() ? s("   ") : h.org();

    QCOMPARE(shown(dated_values::price_on(h.session(), framework::house_key(org, firm), article, day)), expected);
    dated_values::memo memo(h.session());
    QCOMPARE(shown(memo.price_on(framework::house_key(org, firm), xbase::padr(article, 8), day)), expected);
    db::cursor& prices = h.session().open(s("s_pricelist"), s("t_form"), db::buffering::table);
    prices.set_order(s("lkey"));
    prices.go_top();
    const long long before = prices.recno();
    QCOMPARE(shown(dated_values::price_on(prices, framework::house_key(org, firm), article, day)), expected);
    QCOMPARE(prices.recno(), before);  // the form's row stays current

    QCOMPARE(article_price::getprice(h.session(), framework::house_key(org, firm), article, day, EUR, half_dollar()), xbase::val(in_euro));
    QCOMPARE(article_price::getprice(prices, framework::house_key(org, firm), article, day, EUR, half_dollar()), xbase::val(in_euro));
}

void test_price_lookup::a_day_is_stored_once()
{
    house_fixture h;
    fill(h);
    // a second row of the same house, article and day is refused, whoever writes it
    db::cursor& c = h.session().open(s("s_pricelist"), s("t_two"), db::buffering::table);
    const auto add = [&](const char* article, xbase::date day, const char* amount) {
        c.append();
        for (auto [f, v] : std::initializer_list<std::pair<const char*, xbase::value>>{
                 {"org", h.org()}, {"firm", h.firm()}, {"article", s(article)}, {"pricedate", day},
                 {"pricea", dec(amount)}, {"pricec", EUR}})
            c.replace(s(f), v);
    };
    add("ROOM", ymd(2030, 1, 1), "81.00");
    try {
        h.session().save({&c});
        QFAIL("a second row of one day was stored");
    } catch (const db::error& e) {
        QCOMPARE(e.code(), db::errc::unique);
    }
    c.revert_all();
    // two new rows of one day in one save: neither is stored
    add("SPA", ymd(2030, 2, 1), "60.00");
    add("SPA", ymd(2030, 2, 1), "61.00");
    QVERIFY_THROWS_EXCEPTION(db::error, h.session().save({&c}));
    c.revert_all();
    QVERIFY(!dated_values::price_on(h.session(), framework::house_key(h.org(), h.firm()), s("SPA"), ymd(2030, 2, 1)));
    // the same day of another article or house is another key
    price(h, h.org(), h.firm(), "ROOMX", ymd(2030, 1, 1), "1.00");
    price(h, h.org(), s("000"), "ROOM", ymd(2030, 1, 1), "2.00");
    QCOMPARE(shown(dated_values::price_on(h.session(), framework::house_key(h.org(), h.firm()), s("ROOM"), ymd(2030, 1, 1))), s("80.00 EUR"));
}

void test_price_lookup::a_forms_cursor_sees_its_own_buffer()
{
    house_fixture h;
    fill(h);
    h.raw_sql(s("hqvar"), s("UPDATE s_pricelist SET \"delete\" = ' ' WHERE TRIM(article) = 'ROOM'"));  // prices in force
    db::cursor& prices = h.session().open(s("s_pricelist"), s("t_form"), db::buffering::table);
    prices.set_order(s("lkey"));
    // a new row in the form's buffer prices for the form only
    prices.append();
    for (auto [f, v] : std::initializer_list<std::pair<const char*, xbase::value>>{
             {"org", h.org()}, {"firm", h.firm()}, {"article", s("ROOM")}, {"pricedate", ymd(2030, 7, 1)},
             {"pricea", dec("70.00")}, {"pricec", EUR}})
        prices.replace(s(f), v);
    QCOMPARE(shown(dated_values::price_on(prices, framework::house_key(h.org(), h.firm()), s("ROOM"), ymd(2030, 7, 15))), s("70.00 EUR"));
    QCOMPARE(shown(dated_values::price_on(h.session(), framework::house_key(h.org(), h.firm()), s("ROOM"), ymd(2030, 7, 15))), s("90.00 EUR"));
    // a stored row deleted in the buffer is gone for the form, still there for the others
    QVERIFY(prices.seek(h.org() + h.firm() + s("ROOM    ") + s("20300601"), db::seek_mode::exact));
    prices.mark_deleted();
    QCOMPARE(shown(dated_values::price_on(prices, framework::house_key(h.org(), h.firm()), s("ROOM"), ymd(2030, 6, 15))), s("80.00 EUR"));
    QCOMPARE(shown(dated_values::price_on(h.session(), framework::house_key(h.org(), h.firm()), s("ROOM"), ymd(2030, 6, 15))), s("90.00 EUR"));
}

// A call reads the prices as they are at its start: another desk's new price and its
// withdrawal are found by the next call, also by a desk that has a write transaction open.
void test_price_lookup::another_desks_price_seen_at_the_next_call()
{
    house_fixture h;
    fill(h);
    const framework::house_key house(h.org(), h.firm());
    const auto on_day = [&] { return shown(dated_values::price_on(h.session(), house, s("ZZZ"), ymd(2030, 7, 1))); };
    const auto priced = [&] { return article_price::getprice(h.session(), house, s("ZZZ"), ymd(2030, 7, 1), EUR); };
    QCOMPARE(on_day(), s("5.00 EUR"));
    db::session other(h.installation());
    db::cursor& c = other.open(s("s_pricelist"), s("t_other"));
    c.append();
    for (const auto& [field, v] : fixtures::row{{s("org"), h.org()},           {s("firm"), h.firm()},     {s("article"), s("ZZZ")},
                                                {s("pricedate"), ymd(2030, 6, 1)}, {s("pricea"), dec("6.00")}, {s("pricec"), EUR}})
        c.replace(field, v);
    other.save({&c});
    QCOMPARE(on_day(), s("6.00 EUR"));
    QCOMPARE(priced(), dec("6.00"));
    {
        db::transaction_guard writing(h.session());
        QCOMPARE(priced(), dec("6.00"));
        writing.commit();
    }
    c.replace(s("delete"), xbase::value(s("Y")));
    other.save({&c});
    QCOMPARE(on_day(), s("5.00 EUR"));
    QCOMPARE(priced(), dec("5.00"));
}

QTEST_GUILESS_MAIN(test_price_lookup)
#include "test_price_lookup.moc"
