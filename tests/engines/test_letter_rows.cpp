// The letters' merge rows without a window: the path lists as the layouts print them, the
// copies and the rebuild over another language, the price lines by the articles' rules, the
// bill lines summed and in detail, the letter's amount with and without the cash program,
// the reminder values, an inquiry's rows, and a save that is refused keeping nothing.
#include <QtTest>

#include "engines/correspondence/f_spool.h"
#include "engines/prices/cash_program.h"
#include "fixtures/balance_cash.h"
#include "fixtures/house_fixture.h"
#include "framework/device_secrets.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::correspondence::f_spool;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::row;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString id(const char* tag) { return house_fixture::ident(s(tag)); }

using fake_cash = fixtures::balance_cash;

// House 001/001 with letter codes, weekday and board names in English, a reservation "R1"
// (number "R-1" is avoided: numbers are digits) of guest 1 and the cursors a form holds.
struct desk {
    house_fixture h;
    desk()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 15), QTime(12, 0)));
        framework::g() = {};
        framework::g().user.g_user = s("clerk     ");
        h.house();
        h.code(s("letter"), s("A01"), s(" 1"), s("Confirmation"));
        h.code(s("letter"), s("A03"), s(" 3"), s("Three copies"));
        h.code(s("letter"), s("S01"), s(" 1 Y"), s("Summed invoice"));
        h.code(s("letter"), s("P01"), s(" 1Y"), s("Prepayment"));
        h.code(s("letter"), s("C01"), s(" 1C"), s("Credit"));
        h.code(s("letter"), s("L01"), s(" 1L"), s("Last payment"));
        h.code(s("letter"), s("Z00"), s(" 0"), s("No copies"));
        static const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
        for (int i = 0; i < 7; ++i)
            h.code(s("weekday"), QString::number(i + 1), {}, s(days[i]));
        h.code(s("boardtype"), s("HB"), {}, s("Half board   "));
        h.code(s("boardstart"), s("D"), {}, s("Dinner"));
        h.guest(house_fixture::guest_no(1), s("01"), {{s("language"), value(s("E "))}});
        h.reservation(id("R1"), s("      1001"), house_fixture::guest_no(1), {{s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 7, 1), 14))}});
        h.open_cursors();
        for (const char* t : {"s_reser_pr", "s_article", "s_pricelist", "s_inquiry"})
            h.session().open(s(t)).set_order(s("lkey"));
        h.session().open(s("s_jhead")).set_order(s("ident"));
        h.session().open(s("s_journal")).set_order(s("ident"));
        h.session().open(s("s_spool"), s("s_spool"), db::buffering::table);
    }
    ~desk()
    {
        engines::prices::set_cash_program(nullptr);
        os::clock::reset();
        framework::g() = {};
    }
    f_spool spool() { return f_spool(h.session(), h.config(s("m_letter")), framework::house_key(h.org(), h.firm()), framework::g()); }
    // Fields of the reservation head, stored.
    void head(std::initializer_list<std::pair<const char*, value>> fields)
    {
        db::cursor& c = h.session().at(s("s_reser"));
        QVERIFY(c.seek(h.org() + h.firm() + id("R1")));
        for (const auto& [f, v] : fields)
            c.replace(s(f), v);
        c.save();
    }
    db::cursor& rows() { return h.session().at(s("s_spool")); }
    void save() { rows().save(true); }

    // The stored rows of a letter as "letter language copy count".
    QStringList stored(const QString& ident = id("R1"))
    {
        QStringList out;
        h.session().read_rows(s("SELECT letter, language, copy, count FROM s_spool WHERE ident = ? ORDER BY letter, language, copy"),
                              {value(ident)}, [&](const std::vector<value>& v) {
                                  out << v[0].text() + u'/' + v[1].text() + u'/' + v[2].text() + u'/' + v[3].number().to_qstring();
                                  return true;
                              });
        return out;
    }
    // One column of the first stored row of `letter`.
    value column(const char* letter, const char* field)
    {
        value out;
        h.session().read_rows(s("SELECT ") + s(field) + s(" FROM s_spool WHERE letter = ? AND copy = '1'"), {value(s(letter))},
                              [&](const std::vector<value>& v) {
                                  out = v[0];
                                  return false;
                              });
        return out;
    }
    QString text(const char* letter, const char* field) { return column(letter, field).text(); }
    void letter(const char* code, const char* language = "E ")
    {
        f_spool f = spool();
        f.newspool(s(code), s(language), id("R1"), s("      1001"), house_fixture::guest_no(1));
        save();
    }
};

}  // namespace

class test_letter_rows : public QObject {
    Q_OBJECT

private slots:
    void path_lists();
    void copies_and_languages();
    void price_lines_data();
    void price_lines();
    void price_held();
    void bill_lines();
    void amounts();
    void reminder_values();
    void inquiry_rows();
    void layout_price();
};

// Three paths, one line each, CR LF between and none after; a group without persons and a
// board counter of zero show "___", an arrival at midnight "_____"; a reservation without
// paths gives empty lists, an unknown one nothing at all.
void test_letter_rows::path_lists()
{
    desk d;
    d.h.path(id("R1"), 1, ymd(2030, 7, 1), 2, 2, {{s("boardtype"), value(s("HB"))}, {s("boardstart"), value(s("D"))}, {s("board1"), value(dec("2"))}});
    d.h.path(id("R1"), 2, ymd(2030, 7, 3), 3, 1, {{s("n4"), value(dec("12"))}});
    d.h.path(id("R1"), 3, ymd(2030, 7, 6), 1, 1, {{s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 7, 6)))}});
    d.letter("A01");
    QCOMPARE(d.text("A01", "nights"), s("  2\r\n  3\r\n  1"));
    QCOMPARE(d.text("A01", "number"), s("  2\r\n  1\r\n  1"));
    QCOMPARE(d.text("A01", "n4"), s("___\r\n 12\r\n___"));
    QCOMPARE(d.text("A01", "board1"), s("  2\r\n___\r\n___"));
    QCOMPARE(d.text("A01", "arrival"), s("07/01/2030\r\n07/03/2030\r\n07/06/2030"));
    QCOMPARE(d.text("A01", "arrivaldow"), s("Monday\r\nWednesday\r\nSaturday"));
    QCOMPARE(d.text("A01", "atime"), s("14:00\r\n14:00\r\n_____"));
    QCOMPARE(d.text("A01", "dtime"), s("10:00\r\n10:00\r\n10:00"));
    QCOMPARE(d.text("A01", "boardtype"), s("Half board\r\n\r\n"));
    QCOMPARE(d.text("A01", "boardstart"), s("Dinner\r\n__________\r\n__________"));
    QCOMPARE(d.text("A01", "ask"), s("______\r\n______\r\n______"));
    // no column is null: a writer's unnamed columns are stored empty
    QCOMPARE(d.text("A01", "pr_article"), QString());
    QVERIFY(!d.column("A01", "termdate").is_null());

    desk e;
    e.letter("A01");
    QCOMPARE(e.stored(), QStringList{s("A01/E /1/1")});
    QCOMPARE(e.text("A01", "nights"), QString());
    f_spool f = e.spool();
    QCOMPARE(f.newspool(s("A01"), s("E "), id("R9"), s("9"), house_fixture::guest_no(1)), 0);
    e.save();
    QCOMPARE(e.stored(id("R9")), QStringList());
}

// Copies "3" write copies 1..3 counting one letter; writing the letter in another language
// replaces every row of it; a code without copies or without a row removes and writes none;
// delspool removes every language, other letters stay.
void test_letter_rows::copies_and_languages()
{
    desk d;
    d.letter("A03", "D ");
    QCOMPARE(d.stored(), (QStringList{s("A03/D /1/1"), s("A03/D /2/0"), s("A03/D /3/0")}));
    d.letter("A03", "E ");
    d.letter("A01");
    QCOMPARE(d.stored(), (QStringList{s("A01/E /1/1"), s("A03/E /1/1"), s("A03/E /2/0"), s("A03/E /3/0")}));
    d.letter("Z00");
    d.letter("X99");
    QCOMPARE(d.stored().size(), 4);
    {
        f_spool f = d.spool();
        QCOMPARE(f.delspool(s("A03"), s("D "), id("R1")), 3);
        d.save();
    }
    QCOMPARE(d.stored(), QStringList{s("A01/E /1/1")});
    QCOMPARE(d.text("A01", "user"), s("clerk     "));
    QCOMPARE(d.text("A01", "reg"), s("      1001"));
}

// Price lines by the article's rules: an enterable price (inp_pr "Y" or a price entry text)
// keeps the agreement's; otherwise, or without a price in the row, the dated price of the
// row's day; no dated price gives an empty line unless inp_pr is "0"; inp_de "N" names the
// article in the letter's language; a text-only row has no price line.
void test_letter_rows::price_lines_data()
{
    QTest::addColumn<QString>("inp_pr");
    QTest::addColumn<QString>("inp_prt");
    QTest::addColumn<QString>("inp_de");
    QTest::addColumn<QString>("article");
    QTest::addColumn<QString>("pricea");   // the agreement row's price ("" = none)
    QTest::addColumn<bool>("dated");       // the article has a dated price of 55
    QTest::addColumn<QString>("line");     // article|description|price|currency
    QTest::newRow("enterable keeps agreement") << "Y" << "" << "" << "ROOM" << "80" << true << "ROOM    |Own text|     80.00|EUR ";
    QTest::newRow("entry text keeps agreement") << "N" << "Rate" << "" << "ROOM" << "80" << true << "ROOM    |Own text|     80.00|EUR ";
    QTest::newRow("fixed takes dated") << "N" << "" << "" << "ROOM" << "80" << true << "ROOM    |Own text|     55.00|EUR ";
    QTest::newRow("no price takes dated") << "Y" << "" << "" << "ROOM" << "" << true << "ROOM    |Own text|     55.00|EUR ";
    QTest::newRow("no dated price") << "N" << "" << "" << "ROOM" << "80" << false << "ROOM    |Own text||";
    QTest::newRow("zero printed") << "0" << "" << "" << "ROOM" << "80" << false << "ROOM    |Own text|      0.00|";
    QTest::newRow("article's own name") << "Y" << "" << "N" << "ROOM" << "80" << true << "ROOM    |Zimmer|     80.00|EUR ";
    QTest::newRow("text only") << "Y" << "" << "" << "" << "" << false << "        |Own text||";
}

void test_letter_rows::price_lines()
{
    QFETCH(QString, inp_pr);
    QFETCH(QString, inp_prt);
    QFETCH(QString, inp_de);
    QFETCH(QString, article);
    QFETCH(QString, pricea);
    QFETCH(bool, dated);
    QFETCH(QString, line);
    desk d;
    d.h.article(s("ROOM"), {{s("inp_pr"), value(inp_pr)}, {s("inp_prt"), value(inp_prt)}, {s("inp_de"), value(inp_de)},
                            {s("artd2"), value(s("Zimmer"))}, {s("lang2"), value(s("D "))}, {s("artd1"), value(s("Room"))}});
    if (dated)
        d.h.insert(s("s_pricelist"), {{s("article"), value(s("ROOM"))}, {s("pricedate"), value(ymd(2030, 1, 1))},
                                      {s("pricea"), value(dec("55"))}, {s("pricec"), value(s("EUR"))}});
    d.h.insert(s("s_reser_pr"), {{s("ident"), value(id("R1"))}, {s("itemid"), value(dec("1"))}, {s("prorder"), value(dec("1"))},
                                 {s("article"), value(article)}, {s("artd1"), value(s("Own text"))},
                                 {s("pricea"), value(pricea.isEmpty() ? dec("0") : dec(pricea.toLatin1().constData()))},
                                 {s("pricec"), value(pricea.isEmpty() ? s("") : s("EUR"))}, {s("info"), value(s("two nights  "))}});
    d.letter("A01", inp_de == u"N" ? "D " : "E ");
    const char* letter = "A01";
    QCOMPARE(d.text(letter, "pr_article") + u'|' + d.text(letter, "pr_artd1") + u'|' + d.text(letter, "pr_pricea") + u'|' +
                 d.text(letter, "pr_pricec"),
             line);
    QCOMPARE(d.text(letter, "pr_info"), s("two nights"));
}

// A dated price still held in the price list's cursor (a form editing the list, nothing
// saved) prices the row of a fixed article, over the stored one of the same day.
void test_letter_rows::price_held()
{
    desk d;
    d.h.article(s("ROOM"), {{s("inp_pr"), value(s("N"))}, {s("artd1"), value(s("Room"))}});
    d.h.insert(s("s_pricelist"), {{s("article"), value(s("ROOM"))}, {s("pricedate"), value(ymd(2030, 1, 1))},
                                  {s("pricea"), value(dec("55"))}, {s("pricec"), value(s("EUR"))}});
    d.h.insert(s("s_reser_pr"), {{s("ident"), value(id("R1"))}, {s("itemid"), value(dec("1"))}, {s("prorder"), value(dec("1"))},
                                 {s("article"), value(s("ROOM"))}, {s("artd1"), value(s("Own text"))},
                                 {s("pricea"), value(dec("80"))}, {s("pricec"), value(s("EUR"))}});
    db::cursor& list = d.h.session().at(s("s_pricelist"));
    list.set_buffering(db::buffering::table);
    list.append();
    for (const auto& [field, v] : {std::pair{"org", value(d.h.org())}, {"firm", value(d.h.firm())}, {"article", value(s("ROOM"))},
                                   {"pricedate", value(ymd(2030, 6, 1))}, {"pricea", value(dec("60"))}, {"pricec", value(s("CHF"))}})
        list.replace(s(field), v);
    QVERIFY(list.has_pending());
    d.letter("A01");
    QCOMPARE(d.text("A01", "pr_pricea") + u'|' + d.text("A01", "pr_pricec"), s("     60.00|CHF "));
    list.revert_all();
    d.letter("A01");
    QCOMPARE(d.text("A01", "pr_pricea") + u'|' + d.text("A01", "pr_pricec"), s("     55.00|EUR "));
}

// The open bill: summed lines group equal article, text, price, discount and quantity (two
// nights of quantity 2: quantity 4, days 2, 2 a day); detail lines put undated lines after
// the dated ones; zero lines of a "999" article go, other zero lines stay; split rows never
// print; the bill's total, currency and discount flag; a booked bill is not the open one.
void test_letter_rows::bill_lines()
{
    desk d;
    d.h.journal_head(id("R1"), 1, {{s("amount"), value(dec("1234.5"))}, {s("currency"), value(s("EUR"))}, {s("st_discount"), value(true)}});
    d.h.journal_line(id("R1"), 1, s("ROOM"), ymd(2030, 7, 1), 2, dec("40"), s("1"), dec("7"), {{s("amount"), value(dec("80"))}, {s("artd1"), value(s("Room"))}});
    d.h.journal_line(id("R1"), 1, s("ROOM"), ymd(2030, 7, 2), 2, dec("40"), s("1"), dec("7"), {{s("amount"), value(dec("80"))}, {s("artd1"), value(s("Room"))}});
    d.h.journal_line(id("R1"), 1, s("TAX"), {}, 1, dec("3"), s("1"), dec("7"), {{s("amount"), value(dec("3"))}, {s("artd1"), value(s("City tax"))}, {s("jdiscount"), value(dec("5"))}});
    d.h.journal_line(id("R1"), 1, s("999"), ymd(2030, 7, 1), 1, dec("0"), s("1"), dec("7"), {{s("artd1"), value(s("Marker"))}});
    d.h.journal_line(id("R1"), 1, s("FREE"), ymd(2030, 7, 1), 1, dec("0"), s("1"), dec("7"), {{s("artd1"), value(s("Welcome"))}});
    d.h.journal_line(id("R1"), 1, s("PKG"), ymd(2030, 7, 1), 1, dec("9"), s("1"), dec("7"), {{s("jtype"), value(s("S"))}, {s("amount"), value(dec("9"))}});
    d.h.journal_head(id("R1"), 2, {{s("jstate"), value(s("2"))}, {s("amount"), value(dec("5"))}});

    d.letter("A01");
    QCOMPARE(d.text("A01", "in_artd1"), s("Welcome\r\nRoom\r\nRoom\r\nCity tax"));
    QCOMPARE(d.text("A01", "in_date"), s("07/01/2030\r\n07/01/2030\r\n07/02/2030\r\n  /  /    "));
    QCOMPARE(d.text("A01", "in_jquant"), s("   1\r\n   2\r\n   2\r\n   1"));
    QCOMPARE(d.text("A01", "in_pricea").split(s("\r\n")).at(1), s("       40.00"));
    QCOMPARE(d.text("A01", "in_amount").split(s("\r\n")).at(1), s("          80.00"));
    QCOMPARE(d.text("A01", "in_jdisc").split(s("\r\n")).last(), s(" 5.00 %"));
    QCOMPARE(d.text("A01", "in_jdisc").split(s("\r\n")).first(), s("       "));
    QCOMPARE(d.text("A01", "in_jdays"), QString());
    QCOMPARE(d.column("A01", "in_tamount").number(), dec("1234.5"));
    QCOMPARE(d.text("A01", "in_cur"), s("EUR "));
    QVERIFY(d.column("A01", "in_st_disc").logical());

    d.letter("S01");
    QCOMPARE(d.text("S01", "in_artd1"), s("Welcome\r\nRoom\r\nCity tax"));
    QCOMPARE(d.text("S01", "in_jquant"), s("   1\r\n   4\r\n   1"));
    QCOMPARE(d.text("S01", "in_jdays"), s("   1\r\n   2\r\n   1"));
    QCOMPARE(d.text("S01", "in_jqperd"), s("   1\r\n   2\r\n   1"));
    QCOMPARE(d.text("S01", "in_amount").split(s("\r\n")).at(1), s("         160.00"));
    QCOMPARE(d.text("S01", "in_date"), s("\r\n\r\n"));
}

// The letter's amount: the open prepayment still to pay (not what was received), the open
// credit, the last payment of a booked bill; linked to the cash program its balance, and a
// failed query gives 0 for the credit.
void test_letter_rows::amounts()
{
    desk d;
    d.head({{"pinad1", value(dec("100"))}, {"pinad1c", value(s("EUR"))}, {"pinad2", value(dec("50"))}, {"pinad2c", value(s("EUR"))},
            {"pinad", value(dec("30"))}, {"pinadc", value(s("EUR"))}, {"creditopen", value(dec("12.5"))}, {"creditc", value(s("EUR"))}});
    d.h.journal_head(id("R1"), 1, {{s("jstate"), value(s("2"))}, {s("jpamount1"), value(dec("77.7"))}, {s("currency"), value(s("CHF"))}});
    d.h.journal_head(id("R1"), 2, {{s("jstate"), value(s("2"))}, {s("jpamount1"), value(dec("88.8"))}, {s("currency"), value(s("EUR"))}});
    d.letter("P01");
    d.letter("C01");
    d.letter("L01");
    QCOMPARE(d.column("P01", "openamount").number(), dec("120"));
    QCOMPARE(d.text("P01", "openac"), s("EUR "));
    QCOMPARE(d.column("C01", "openamount").number(), dec("12.5"));
    QCOMPARE(d.column("L01", "openamount").number(), dec("88.8"));
    QCOMPARE(d.text("L01", "openac"), s("EUR "));

    // linked to the cash program
    auto cash = std::make_shared<fake_cash>();
    cash->cents = 4321;
    engines::prices::set_cash_program(cash);
    framework::g().inst.g_nelvpos_pa = s("cash");
    db::cursor& house = d.h.session().at(s("s_firm"));
    house.replace(s("nelvpos_st"), s("1"));
    house.save();
    // without the installation's interface constant the program is not asked: no amount
    d.letter("P01");
    QCOMPARE(d.column("P01", "openamount").number(), dec("0"));
    QCOMPARE(cash->calls, 0);
    QString problem;
    QVERIFY2(framework::device_secrets::write(d.h.root(), s("cash.constant"), s("0123456789"), problem), qPrintable(problem));
    d.letter("P01");
    d.letter("C01");
    QCOMPARE(d.column("P01", "openamount").number(), dec("43.21"));
    QCOMPARE(d.text("C01", "openac"), s("EURO"));
    cash->fail = true;
    d.letter("C01");
    QCOMPARE(d.column("C01", "openamount").number(), dec("0"));
    QCOMPARE(d.text("C01", "openac"), s("    "));
}

// A reminder's values reach its rows, the amount mode still replaces the amount; without
// the reminder flag they are cleared.
void test_letter_rows::reminder_values()
{
    desk d;
    d.head({{"creditopen", value(dec("40"))}, {"creditc", value(s("EUR"))}});
    f_spool f = d.spool();
    f.reminder = true;
    f.termdate = xbase::datetime::from_parts(ymd(2030, 6, 1), 12);
    f.newdate = xbase::datetime::from_parts(ymd(2030, 6, 22), 12);
    f.remindl = s("2");
    f.remindd = ymd(2030, 6, 8);
    f.openamount = dec("99");
    f.openac = s("USD");
    f.newspool(s("A01"), s("E "), id("R1"), s("      1001"), house_fixture::guest_no(1));
    f.newspool(s("C01"), s("E "), id("R1"), s("      1001"), house_fixture::guest_no(1));
    d.save();
    QCOMPARE(d.text("C01", "remindl"), s("2"));
    QCOMPARE(d.column("C01", "remindd").as_date(), ymd(2030, 6, 8));
    QCOMPARE(d.column("C01", "openamount").number(), dec("40"));
    QCOMPARE(d.column("A01", "openamount").number(), dec("99"));
    QCOMPARE(d.text("A01", "openac"), s("USD "));
    f.reminder = false;
    f.newspool(s("A01"), s("E "), id("R1"), s("      1001"), house_fixture::guest_no(1));
    d.save();
    QCOMPARE(d.text("A01", "remindl"), s(" "));
    QVERIFY(d.column("A01", "newdate").as_datetime().empty());
    QCOMPARE(d.column("A01", "openamount").number(), dec("0"));
}

// An inquiry's rows: the letter of its category, the guest's language, the number as ident
// and reg; a rebuild replaces them; a category without a row leaves none.
void test_letter_rows::inquiry_rows()
{
    desk d;
    d.h.code(s("catcode"), s("K1"), s("          A03"), s("Catalogue"));
    d.h.guest(house_fixture::guest_no(2), s("01"), {{s("language"), value(s("D "))}});
    d.h.insert(s("s_inquiry"), {{s("reg"), value(s("0000000042"))}, {s("guest"), value(house_fixture::guest_no(2))}, {s("catcode"), value(s("K1"))}});
    db::session& ss = d.h.session();
    ss.at(s("s_inquiry")).refresh();
    QVERIFY(ss.at(s("s_inquiry")).seek(d.h.org() + d.h.firm() + s("0000000042")));
    QVERIFY(ss.at(s("s_guest")).seek(d.h.org() + d.h.firm() + house_fixture::guest_no(2)));
    f_spool f = d.spool();
    QCOMPARE(f.newinquiry(), 3);
    QCOMPARE(f.newinquiry(), 3);
    d.save();
    const QString number = xbase::padr(s("0000000042"), 17);
    QCOMPARE(d.stored(number), (QStringList{s("A03/D /1/1"), s("A03/D /2/0"), s("A03/D /3/0")}));
    QCOMPARE(d.text("A03", "catcode"), s("K1"));
    ss.at(s("s_inquiry")).replace(s("catcode"), s("K9"));
    QCOMPARE(f.newinquiry(), 0);
    d.save();
    QCOMPARE(d.stored(number), QStringList());
}

// A layout's price lookup: currency and price with separators, trailing blanks off; a date-time
// is taken by its day; no price is empty text.
void test_letter_rows::layout_price()
{
    desk d;
    d.h.insert(s("s_pricelist"), {{s("article"), value(s("ROOM"))}, {s("pricedate"), value(ymd(2030, 1, 1))},
                                  {s("pricea"), value(dec("1250.5"))}, {s("pricec"), value(s("EUR"))}});
    const f_spool f = d.spool();
    QCOMPARE(f.getprice(framework::house_key(d.h.org(), d.h.firm()), s("ROOM"), value(ymd(2030, 2, 1))), s("EUR 1,250.50"));
    QCOMPARE(f.getprice(framework::house_key(d.h.org(), d.h.firm()), s("ROOM"), value(xbase::datetime::from_parts(ymd(2030, 2, 1), 9))), s("EUR 1,250.50"));
    QCOMPARE(f.getprice(framework::house_key(d.h.org(), d.h.firm()), s("ROOM"), value(ymd(2029, 2, 1))), QString());
}

QTEST_GUILESS_MAIN(test_letter_rows)
#include "test_letter_rows.moc"
