// The article record as every reader sees it: the price valid on a day and its currency,
// the coded component prices in decimal arithmetic, the breakdown of a package, the named
// save rules, the removal of an article with its prices and aliases in one transaction
// (also while another desk removes it), and the schema's refusal of a second alias row of
// one criterion.
#include <QtTest>

#include <optional>

#include "engines/prices/article_price.h"
#include "engines/prices/article_rules.h"
#include "engines/prices/article_store.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::prices::article_price;
using engines::prices::article_rules;
using engines::prices::article_store;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
const QString EUR = s("EUR ");
const QString USD = s("USD ");

// USD counts half a EUR; anything else is taken as it is.
article_price::exchange half_dollar()
{
    return [](const decimal& amount, const QString& from, const QString& to) {
        if (from.trimmed() == u"USD" && to.trimmed() == u"EUR")
            return (amount * dec("0.5")).round(2);
        return amount;
    };
}

void price(house_fixture& h, const char* article, xbase::date day, const char* amount, const QString& currency = EUR,
           const fixtures::row& more = {})
{
    fixtures::row r{{s("article"), s(article)}, {s("pricedate"), day}, {s("pricea"), dec(amount)}, {s("pricec"), currency}};
    r.insert(r.end(), more.begin(), more.end());
    h.insert(s("s_pricelist"), r);
}

long long count(house_fixture& h, const char* sql)
{
    long long n = 0;
    h.session().read_rows(s(sql), {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

// The article row `code` of the house in a cursor of its own.
db::cursor& article_row(house_fixture& h, const QString& code)
{
    db::session& ss = h.session();
    db::cursor& c = ss.is_open(s("t_art")) ? ss.at(s("t_art")) : ss.open(s("s_article"), s("t_art"));
    c.set_order(s("lkey"));
    if (!c.seek(h.org() + h.firm() + xbase::padr(code, 8), db::seek_mode::exact))
        qFatal("article %s missing", qPrintable(code));
    return c;
}

}  // namespace

class test_article_record : public QObject {
    Q_OBJECT

private slots:
    void specialprice_data();
    void specialprice();
    void price_on_a_day();
    void breakdown_of_a_package();
    void save_rules_data();
    void save_rules();
    void removal_takes_prices_and_aliases();
    void two_desks_remove_one_article();
    void second_alias_of_one_criterion_is_refused();
};

void test_article_record::specialprice_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("expected");
    // 25 % of 99.99 is 24.9975: cut down to the cent, not rounded up
    QTest::newRow("share cut to the cent") << "999025.00" << "99.99" << "24.99";
    // a whole-cent share stays whole in decimal arithmetic
    QTest::newRow("whole-cent share") << "999025.00" << "100.00" << "25.00";
    QTest::newRow("share of a negative price") << "999050.00" << "-10.00" << "-5.00";
    QTest::newRow("share of a negative price cut") << "999025.00" << "-9.99" << "-2.50";
    // a share of no price (a day before the package's first price) is no price, not -0.01
    QTest::newRow("share of a zero price") << "999025.00" << "0.00" << "0.00";
    QTest::newRow("hundred per cent") << "999100.00" << "80.00" << "80.00";
    QTest::newRow("remainder") << "999999.00" << "80.00" << "0.00";
    QTest::newRow("remainder and a half") << "999999.50" << "80.00" << "0.00";
    QTest::newRow("one million is a price") << "1000000.00" << "80.00" << "1000000.00";
    QTest::newRow("above the share range") << "999100.01" << "80.00" << "999100.01";
    QTest::newRow("999000 itself is a price") << "999000.00" << "80.00" << "999000.00";
    QTest::newRow("fixed price") << "12.50" << "80.00" << "12.50";
}

void test_article_record::specialprice()
{
    QFETCH(QString, price);
    QFETCH(QString, total);
    QFETCH(QString, expected);
    const decimal got = article_price::specialprice(dec(price.toLatin1().constData()), dec(total.toLatin1().constData()));
    QCOMPARE(got.round(2), dec(expected.toLatin1().constData()));
}

void test_article_record::price_on_a_day()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"), {{s("pricec"), EUR}});
    price(h, "ROOM", ymd(2030, 1, 1), "80.00");
    price(h, "ROOM", ymd(2030, 6, 1), "95.00", EUR, {{s("delete"), s("Y")}});
    price(h, "ROOM", ymd(2030, 9, 1), "120.00", USD);
    // another house's and another article's rows are never taken
    h.house_of(s("001"), s("002"));
    h.insert(s("s_pricelist"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("article"), s("ROOM")},
                                {s("pricedate"), ymd(2029, 1, 1)}, {s("pricea"), dec("1.00")}, {s("pricec"), EUR}});
    price(h, "ROOMX", ymd(2029, 1, 1), "2.00");

    auto at = [&](xbase::date d) { return article_price::getprice(h.session(), h.key(), s("ROOM"), d, EUR, half_dollar()); };
    QCOMPARE(at(ymd(2029, 12, 31)), decimal());        // before the first row
    QCOMPARE(at(ymd(2030, 1, 1)), dec("80.00"));        // on its day
    QCOMPARE(at(ymd(2030, 5, 31)), dec("80.00"));       // between two rows: the earlier
    QCOMPARE(at(ymd(2030, 6, 1)), dec("80.00"));        // a row marked deleted prices nothing
    QCOMPARE(at(ymd(2031, 1, 1)), dec("60.00"));        // 120 USD in EUR
    // without a conversion the amount stays in its own currency
    QCOMPARE(article_price::getprice(h.session(), h.key(), s("ROOM"), ymd(2031, 1, 1), EUR), dec("120.00"));

    // a price waiting in a buffer is not seen
    db::cursor& pending = h.session().open(s("s_pricelist"), s("t_pending"), db::buffering::table);
    pending.append();
    for (auto [f, v] : std::initializer_list<std::pair<const char*, xbase::value>>{
             {"org", h.org()}, {"firm", h.firm()}, {"article", s("ROOM")}, {"pricedate", ymd(2031, 1, 1)},
             {"pricea", dec("7.00")}, {"pricec", EUR}})
        pending.replace(s(f), v);
    QCOMPARE(at(ymd(2031, 1, 1)), dec("60.00"));
}

void test_article_record::breakdown_of_a_package()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"), {{s("pricec"), EUR}});
    h.article(s("BRKF"), {{s("pricec"), EUR}});
    h.article(s("SPA"), {{s("pricec"), USD}});
    h.article(s("PACK"), {{s("st_incl"), s("Y")}, {s("pricec"), EUR},
                          {s("ar01"), s("ROOM")}, {s("q01"), dec("1")}, {s("pr01"), dec("0")},
                          {s("ar02"), s("BRKF")}, {s("q02"), dec("2")}, {s("pr02"), dec("999025")},
                          {s("ar03"), s("SPA")}, {s("q03"), dec("1")}, {s("pr03"), dec("0")},
                          {s("ar04"), s("ROOM")}, {s("q04"), dec("1")}, {s("pr04"), dec("999999")}});
    price(h, "PACK", ymd(2030, 1, 1), "99.99");
    price(h, "ROOM", ymd(2030, 1, 1), "30.00");
    price(h, "SPA", ymd(2030, 1, 1), "10.00", USD);

    const auto b = article_price::break_down(h.session(), article_row(h, s("PACK")), ymd(2030, 3, 1), half_dollar());
    QCOMPARE(b.package, dec("99.99"));
    QCOMPARE(b.rows[0], dec("30.00"));   // its own dated price
    QCOMPARE(b.rows[1], dec("49.98"));   // twice 24.99
    QCOMPARE(b.rows[2], dec("5.00"));    // 10 USD in the package's EUR
    QCOMPARE(b.rows[3], decimal());      // takes the remainder
    QCOMPARE(b.remainder, dec("15.01"));

    // before any price: the package counts 0 and the rows' own prices make the rest negative
    const auto early = article_price::break_down(h.session(), article_row(h, s("PACK")), ymd(2029, 3, 1), half_dollar());
    QCOMPARE(early.package, decimal());
    QCOMPARE(early.rows[0], decimal());
    price(h, "ROOM", ymd(2029, 1, 1), "20.00");
    const auto partly = article_price::break_down(h.session(), article_row(h, s("PACK")), ymd(2029, 3, 1), half_dollar());
    QCOMPARE(partly.package, decimal());
    QCOMPARE(partly.rows[0], dec("20.00"));
    QCOMPARE(partly.remainder, decimal() - partly.rows[0] - partly.rows[1] - partly.rows[2] - partly.rows[3]);

    // the form's own lookup through a cursor gives the same prices
    db::cursor& prices = h.session().open(s("s_pricelist"), s("t_prices"));
    for (const xbase::date& d : {ymd(2028, 1, 1), ymd(2029, 1, 1), ymd(2029, 6, 1), ymd(2030, 1, 1), ymd(2040, 1, 1)})
        QCOMPARE(article_price::getprice(prices, h.key(), s("ROOM"), d, EUR, half_dollar()),
                 article_price::getprice(h.session(), h.key(), s("ROOM"), d, EUR, half_dollar()));
    QCOMPARE(article_price::getprice(prices, h.key(), s("SPA"), ymd(2040, 1, 1), EUR, half_dollar()), dec("5.00"));
    // the last article's price seen from past every key of the table
    QCOMPARE(article_price::getprice(prices, h.key(), s("SPA"), ymd(2029, 1, 1), EUR, half_dollar()), decimal());
}

void test_article_record::save_rules_data()
{
    QTest::addColumn<QStringList>("article");      // field=value pairs of the article PACK
    QTest::addColumn<bool>("artdc");
    QTest::addColumn<bool>("ac_check");
    QTest::addColumn<QStringList>("expected");     // the rules handed "N" (or "Y"), in order

    // components: N1 has 1 overnight, N0 none, OFF is deactivated, V7 carries VAT 07
    QTest::newRow("package without overnight components")
        << QStringList{"st_incl=Y", "overnights=1", "ar01=N0", "q01=1"} << false << false << QStringList{"overn2=N"};
    QTest::newRow("deactivated package passes")
        << QStringList{"st_incl=Y", "overnights=1", "disable=Y", "ar01=N0", "q01=1"} << false << false << QStringList{};
    QTest::newRow("package counting its components")
        << QStringList{"st_incl=Y", "overnights=2", "ar01=N1", "q01=2"} << false << false << QStringList{};
    QTest::newRow("ordinary article with overnight components")
        << QStringList{"overnights=2", "ar01=N1", "q01=2"} << false << false << QStringList{"overn2=N"};
    QTest::newRow("split article with overnight components")
        << QStringList{"st_incl=Z", "overnights=7", "ar01=N1", "q01=1"} << false << false << QStringList{"overn2=N"};
    QTest::newRow("missing first component, other VAT in the tenth")
        << QStringList{"ar01=NOPE", "q01=1", "ar10=V7", "q10=1"} << false << false << QStringList{"ar011=N", "ar102=N"};
    QTest::newRow("deactivated component of a package")
        << QStringList{"st_incl=Y", "ar01=OFF", "q01=1"} << true << false << QStringList{"artdc=N"};
    QTest::newRow("deactivated component of an ordinary article")
        << QStringList{"ar01=OFF", "q01=1"} << true << false << QStringList{};
    QTest::newRow("deactivated component without the rule")
        << QStringList{"st_incl=Y", "ar01=OFF", "q01=1"} << false << false << QStringList{};
    QTest::newRow("payment on the open credit account")
        << QStringList{"st_payment=Y", "account_j=1400"} << false << false << QStringList{};
    QTest::newRow("payment on the discount account")
        << QStringList{"st_payment=Y", "account_j=4900"} << false << false << QStringList{"account_j1=N"};
    QTest::newRow("article on the open credit account")
        << QStringList{"account_j=1400"} << false << false << QStringList{"account_j2=N"};
    QTest::newRow("article on the cash account")
        << QStringList{"account_j=1000"} << false << false << QStringList{"account_j2=N"};
    QTest::newRow("marked revenue account")
        << QStringList{"account_j=8000"} << false << true << QStringList{"account_j3=Y"};
    QTest::newRow("unmarked revenue account")
        << QStringList{"account_j=8100"} << false << true << QStringList{"account_j3=N"};
    QTest::newRow("payment on the open credit account, marked list")
        << QStringList{"st_payment=Y", "account_j=1410"} << false << true << QStringList{};
    QTest::newRow("payment on a marked revenue account")
        << QStringList{"st_payment=Y", "account_j=8000"} << false << true << QStringList{};
    QTest::newRow("marks not checked without a marked list")
        << QStringList{"account_j=8100"} << false << false << QStringList{};
}

void test_article_record::save_rules()
{
    QFETCH(QStringList, article);
    QFETCH(bool, artdc);
    QFETCH(bool, ac_check);
    QFETCH(QStringList, expected);

    house_fixture h;
    h.house();
    h.article(s("N1"), {{s("overnights"), dec("1")}, {s("vat"), s("19")}});
    h.article(s("N0"), {{s("vat"), s("19")}});
    h.article(s("OFF"), {{s("vat"), s("19")}, {s("disable"), s("Y")}});
    h.article(s("V7"), {{s("vat"), s("07")}});
    fixtures::row fields{{s("vat"), s("19")}};
    for (const QString& pair : article) {
        const QString f = pair.section(u'=', 0, 0), v = pair.section(u'=', 1);
        const bool number = f.startsWith(u'q') || f == u"overnights";
        fields.push_back({f, number ? xbase::value(dec(v.toLatin1().constData())) : xbase::value(v)});
    }
    h.article(s("PACK"), fields);

    article_rules::options o;
    o.house = {s("4900"), s("4910"), s("1400"), s("1000")};
    o.ac_check = ac_check;
    o.account_marked = [](const QString& a) { return a == u"8000"; };
    o.artdc = artdc;
    QStringList got;
    article_rules::run(article_row(h, s("PACK")), o, article_rules::saved_in(h.session(), h.key()),
                       [&](const QString& rule, const QString& value) { got << rule + u'=' + value; });
    QCOMPARE(got, expected);
}

void test_article_record::removal_takes_prices_and_aliases()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"));
    h.article(s("ROOM2"));
    price(h, "ROOM", ymd(2030, 1, 1), "80.00");
    price(h, "ROOM", ymd(2031, 1, 1), "90.00");
    price(h, "ROOM2", ymd(2030, 1, 1), "70.00");
    h.insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("02")}, {s("code"), s("6")}, {s("article_n"), s("ROOMWE")}});
    h.insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("07")}, {s("code"), s("")}, {s("article_n"), s("ROOM2")}});
    h.insert(s("s_article_p"), {{s("article"), s("ROOM2")}, {s("newcode"), s("02")}, {s("code"), s("6")}, {s("article_n"), s("ROOM")}});

    QVERIFY(article_store::remove(h.session(), h.key(), s("ROOM")));
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_article WHERE article = 'ROOM    '"), 0LL);
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_pricelist WHERE article = 'ROOM    '"), 0LL);
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_article_p WHERE article = 'ROOM    '"), 0LL);
    // the neighbour keeps everything
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_pricelist WHERE article = 'ROOM2   '"), 1LL);
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_article_p WHERE article = 'ROOM2   '"), 1LL);
    // a second removal finds nothing to remove
    QVERIFY(!article_store::remove(h.session(), h.key(), s("ROOM")));

    // an article whose save fails keeps its rows: a price changed at another desk after
    // this desk read it stops the removal as a whole
    h.article(s("ROOM3"));
    price(h, "ROOM3", ymd(2030, 1, 1), "50.00");
    db::session& mine = h.session();
    db::cursor& art = mine.open(s("s_article"), s("t_a"), db::buffering::table);
    db::cursor& prices = mine.open(s("s_pricelist"), s("t_p"), db::buffering::table);
    db::cursor& aliases = mine.open(s("s_article_p"), s("t_q"), db::buffering::table);
    art.set_order(s("lkey"));
    QVERIFY(art.seek(h.org() + h.firm() + s("ROOM3   "), db::seek_mode::exact));
    art.mark_deleted();
    QCOMPARE(article_store::mark_children(prices, aliases, h.key(), s("ROOM3")), 1LL);
    db::session other(h.installation());
    QCOMPARE(other.execute(s("UPDATE s_pricelist SET pricea = 55 WHERE article = 'ROOM3   '")), 1LL);
    QVERIFY_THROWS_EXCEPTION(db::error, mine.save({&art, &prices, &aliases}));
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_article WHERE article = 'ROOM3   '"), 1LL);
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_pricelist WHERE article = 'ROOM3   '"), 1LL);
}

void test_article_record::two_desks_remove_one_article()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"));
    price(h, "ROOM", ymd(2030, 1, 1), "80.00");
    h.insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("02")}, {s("code"), s("6")}, {s("article_n"), s("X")}});

    // desk B has marked everything and not yet saved when desk A removes the article
    db::session b(h.installation());
    db::cursor& art = b.open(s("s_article"), s("b_a"), db::buffering::table);
    db::cursor& prices = b.open(s("s_pricelist"), s("b_p"), db::buffering::table);
    db::cursor& aliases = b.open(s("s_article_p"), s("b_q"), db::buffering::table);
    art.set_order(s("lkey"));
    QVERIFY(art.seek(h.org() + h.firm() + s("ROOM    "), db::seek_mode::exact));
    art.mark_deleted();
    article_store::mark_children(prices, aliases, h.key(), s("ROOM"));

    db::session a(h.installation());
    QVERIFY(article_store::remove(a, h.key(), s("ROOM")));
    // B's save either finds the rows gone or is refused; it never leaves rows behind
    try {
        b.save({&art, &prices, &aliases});
    } catch (const db::error&) {
    }
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_article WHERE article = 'ROOM    '"), 0LL);
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_pricelist"), 0LL);
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_article_p"), 0LL);
}

void test_article_record::second_alias_of_one_criterion_is_refused()
{
    house_fixture h;
    h.house();
    h.article(s("ROOM"));
    h.insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("02")}, {s("code"), s("6")}, {s("article_n"), s("A")}});
    // the same criterion under another rule, and another criterion, are rows of their own
    h.insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("07")}, {s("code"), s("6")}, {s("article_n"), s("B")}});
    h.insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("02")}, {s("code"), s("7")}, {s("article_n"), s("C")}});
    db::cursor& second = h.session().open(s("s_article_p"), s("t_second"), db::buffering::table);
    second.append();
    for (auto [f, v] : std::initializer_list<std::pair<const char*, const char*>>{
             {"org", "001"}, {"firm", "001"}, {"article", "ROOM"}, {"newcode", "02"}, {"code", "6"}, {"article_n", "D"}})
        second.replace(s(f), xbase::value(s(v)));
    try {
        second.save();
        QFAIL("a second row of criterion 6 under rule 02 was stored");
    } catch (const db::error& e) {
        QCOMPARE(e.code(), db::errc::unique);
    }
    second.revert_all();
    // once the first row is deleted, its criterion may be given again
    db::session& ss = h.session();
    QCOMPARE(ss.execute(s("DELETE FROM s_article_p WHERE newcode = '02' AND code = '6    '")), 1LL);
    h.insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("02")}, {s("code"), s("6")}, {s("article_n"), s("E")}});
    QCOMPARE(count(h, "SELECT COUNT(*) FROM s_article_p"), 3LL);
}

QTEST_GUILESS_MAIN(test_article_record)
#include "test_article_record.moc"
