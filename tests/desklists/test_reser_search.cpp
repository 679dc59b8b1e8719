// The stays the reservation search finds: the reference day by the house's check-out time,
// the kinds of text match (room, matchcode, full text), the registration class, more days
// with its order, one row per path with its lowest passing room, and what the result's
// computed columns hold. Both stores.
#include <QtTest>

#include "engines/desklists/reser_search.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::desklists::reser_search;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

// Fixture and column texts contain plain ASCII here, but going through UTF-8 keeps the conversion
// explicit and lets a literal carry other characters.
QString s(const char* t) { return QString::fromUtf8(t); }

// A hostel whose guests leave by 10:00; the night of 2030-06-09 to 06-10 is the one looked at.
struct search_house {
    house_fixture h;

    search_house()
    {
        // Check-out at 10:00 is the limit the searches in this house turn on: a moment at 09:59
        // still belongs to the day before, 10:00 to its own day.
        h.house({{s("checkouth"), dec("10")}, {s("checkoutm"), dec("0")}});
        // The blanks around the town are deliberate test data. The full-text row BERL must find
        // this guest although the stored case and the leading blank differ from the text searched
        // for.
        h.guest(house_fixture::guest_no(1), s("G1"), {{s("name1"), s("Miller")}, {s("city"), s(" Berlin ")},
                                                      {s("zip_city"), s("10115 Berlin")}, {s("street"), s("Hauptstr. 4")}});
        // The empty first name line lets the result columns show that the second one takes its
        // place. SMITH, CLARK and DAVIS share this guest, so a full-text match on the guest brings
        // up those three stays together.
        h.guest(house_fixture::guest_no(2), s("G2"), {{s("name1"), s("")}, {s("name2"), s("Smith & Co")},
                                                      {s("city"), s("Hamburg")}, {s("zip_city"), s("20095 Hamburg")}});
        // MILLER left this morning; SMITH has two paths, the second without a room; ADAMS
        // comes later; BAKER is of another class; NOGUEST's customer is not in the guest file.
        stay("R1", s("MILLER"), s("123"), 1, ymd(2030, 6, 8), 2, {s("301")});
        // Two rooms on one path, entered with the higher one first, show that a row takes the
        // lowest room and not the first booked: 105 without a room condition, 120 when the search
        // asks for rooms beginning with 12.
        stay("R2", s("SMITH"), s("12"), 2, ymd(2030, 6, 9), 3, {s("120"), s("105")});
        h.path(house_fixture::ident(s("R2")), 2, ymd(2030, 6, 9), 3, 1);
        stay("R3", s("ADAMS"), s("5"), 2, ymd(2030, 6, 12), 2, {s("125")});
        // Same room as DAVIS and a stay over the same night, so the class alone keeps BAKER out of
        // the room search for 12.
        stay("R4", s("BAKER"), s("44"), 1, ymd(2030, 6, 9), 3, {s("12")}, s("11"));
        stay("R5", s("NOGUEST"), s("55"), 1, ymd(2030, 6, 9), 3, {s("12")}, s("01"), 9);
        stay("R6", s("CLARK"), s("6"), 2, ymd(2030, 6, 9), 3, {s(" 77")});
        // The blank inside the number is there for the result text, which must read DAVIS/77. The
        // number 77 also differs from CLARK's room, so the room search for 77 would show a mix-up
        // of the two.
        stay("R7", s("DAVIS"), s("7 7"), 2, ymd(2030, 6, 9), 3, {s("12")});
    }
    // Writes a reservation, its first path and one booking for each room given. The second
    // matchcode is built from the first two letters, CLARK becoming CL-TWO, so it can be searched
    // apart from the first.
    void stay(const char* tag, const QString& match1, const QString& reg, int guest, xbase::date arrival, int nights,
              const QStringList& rooms, const QString& regcode = s("01"), int customer = 0)
    {
        const QString ident = house_fixture::ident(s(tag));
        // A customer of 0 means the stay belongs to the guest passed in; NOGUEST passes 9 to point
        // at a number that has no guest record. R2 gets a path count of 2, which is the second
        // figure in its 1/2 and 2/2.
        h.reservation(ident, reg, house_fixture::guest_no(customer ? customer : guest),
                      {{s("match1"), match1}, {s("match2"), match1.left(2) + s("-TWO")}, {s("regcode"), regcode},
                       {s("count"), xbase::decimal(tag == QLatin1String("R2") ? 2 : 1)},
                       {s("bgcolor"), dec("255")}, {s("fgcolor"), dec("16777215")}});
        h.path(ident, 1, arrival, nights, 2, {{s("checkio"), s("1")}});
        for (const QString& room : rooms)
            h.booking(ident, 1, room);
    }
    // The rows found, each "text|room|path".
    QStringList find(int hour, const QString& stype, const QString& text, bool moredays = false, int minute = 0)
    {
        // Each call searches with a new object on the fixture's session, so no call depends on the
        // request before it. The rows leave as strings and do not refer to the search or its
        // cursor.
        reser_search search(h.session());
        reser_search::request r{framework::house_key(h.org(), h.firm()), xbase::datetime::from_parts(ymd(2030, 6, 10), hour, minute), stype, text,
                                moredays};
        db::cursor& c = search.run(r);
        QStringList out;
        // The room is trimmed on the right only, because a leading blank is part of it: CLARK's
        // row must read " 77". Text and path lose the blanks on both sides. An empty result gives
        // an empty list.
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
            out << c.text(s("text")).trimmed() + u'|' + xbase::rtrim(c.text(s("boardtype"))) + u'|' + c.text(s("path")).trimmed();
        return out;
    }
};

}  // namespace

// The table of kinds reads one shared house, which is cheaper than filling one per row and works
// as long as no row changes it. A test that alters the house record builds its own.
class test_reser_search : public QObject {
    Q_OBJECT

    std::unique_ptr<search_house> house_;  // one house for the table of kinds

private slots:
    // Qt Test calls this once before the first test, and cleanupTestCase once after the last.
    void initTestCase() { house_ = std::make_unique<search_house>(); }
    void cleanupTestCase() { house_.reset(); }

    // The rows stand on both sides of the 10:00 limit: 09:59 gives 9 June, 10:00 gives 10 June.
    // The limit itself therefore counts as the new day.
    void reference_day_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("day");
        QTest::newRow("before check-out: last night") << 9 << 59 << 9;
        QTest::newRow("at check-out: tonight") << 10 << 0 << 10;
        QTest::newRow("midnight (the today key)") << 0 << 0 << 9;
        QTest::newRow("evening") << 23 << 30 << 10;
    }
    void reference_day()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, day);
        // The function is static and gets the check-out hour and minute as arguments, so the rule
        // is tested without a database.
        QCOMPARE(reser_search::reference_day(xbase::datetime::from_parts(ymd(2030, 6, 10), hour, minute), 10, 0), ymd(2030, 6, day));
        // a house that gives no check-out time leaves every moment on its own day
        QCOMPARE(reser_search::reference_day(xbase::datetime::from_parts(ymd(2030, 6, 10), 0, 0), 0, 0), ymd(2030, 6, 10));
    }

    // In the type codes the first digit picks the registration class and the second the kind of
    // match: 01 is class 0 by room, 03 full text, 05 matchcode, and 15 is class 1 by matchcode.
    // The expected rows have the form that find() builds.
    void kinds_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("stype");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("moredays");
        QTest::addColumn<QStringList>("found");
        // The stays of the night of 9 June in class 0, by matchcode and then by path. ADAMS has
        // not arrived, BAKER is of class 1 and NOGUEST has no guest record, so these three are
        // missing.
        const QStringList last_night{s("CLARK/6| 77|1/1"), s("DAVIS/77|12|1/1"), s("MILLER/123|301|1/1"), s("SMITH/12|105|1/2"),
                                     s("SMITH/12||2/2")};
        QTest::newRow("09:00 empty text: last night's stays, by matchcode") << 9 << s("05") << QString() << false << last_night;
        QTest::newRow("midnight: last night's stays") << 0 << s("05") << QString() << false << last_night;
        QTest::newRow("10:00: who left today is gone")
            << 10 << s("05") << QString() << false
            << QStringList{s("CLARK/6| 77|1/1"), s("DAVIS/77|12|1/1"), s("SMITH/12|105|1/2"), s("SMITH/12||2/2")};
        QTest::newRow("more days: every stay departing later, by arrival")
            << 10 << s("05") << QString() << true
            << QStringList{s("CLARK/6| 77|1/1"), s("DAVIS/77|12|1/1"), s("SMITH/12|105|1/2"), s("SMITH/12||2/2"), s("ADAMS/5|125|1/1")};
        // The room matches from its beginning, so 12 finds 12 and 120. SMITH's second path drops
        // out because it has no room to match.
        QTest::newRow("room 12: 12 and 120, the lowest matching room")
            << 9 << s("01") << s("12") << false << QStringList{s("DAVIS/77|12|1/1"), s("SMITH/12|120|1/2")};
        QTest::newRow("room 12 with more days: 125 too")
            << 9 << s("01") << s("12") << true << QStringList{s("DAVIS/77|12|1/1"), s("SMITH/12|120|1/2"), s("ADAMS/5|125|1/1")};
        QTest::newRow("room with a leading blank") << 9 << s("01") << s(" 77") << false << QStringList{s("CLARK/6| 77|1/1")};
        QTest::newRow("room 77 is not ' 77'") << 9 << s("01") << s("77") << false << QStringList{};
        QTest::newRow("matchcode prefix") << 9 << s("05") << s("SM") << false << QStringList{s("SMITH/12|105|1/2"), s("SMITH/12||2/2")};
        // The per cent sign works as a wildcard, so the letters may stand inside the matchcode,
        // where the plain prefix search would not find them.
        QTest::newRow("matchcode pattern") << 9 << s("05") << s("%LL") << false << QStringList{s("MILLER/123|301|1/1")};
        QTest::newRow("matchcode trimmed") << 9 << s("05") << s("  MIL  ") << false << QStringList{s("MILLER/123|301|1/1")};
        // MILLER's number 123 must not match 12. SMITH matches by its whole number, which holds
        // for both paths and puts no condition on the room, so the row shows 105 and not 120.
        QTest::newRow("full text: the whole number or a room, never part of a number")
            << 9 << s("03") << s("12") << false << QStringList{s("DAVIS/77|12|1/1"), s("SMITH/12|105|1/2"), s("SMITH/12||2/2")};
        QTest::newRow("full text: the customer's town") << 9 << s("03") << s("BERL") << false << QStringList{s("MILLER/123|301|1/1")};
        QTest::newRow("full text: the customer's street") << 9 << s("03") << s("HAUPT") << false << QStringList{s("MILLER/123|301|1/1")};
        QTest::newRow("full text: the customer's second name")
            << 9 << s("03") << s("& CO") << false
            << QStringList{s("CLARK/6| 77|1/1"), s("DAVIS/77|12|1/1"), s("SMITH/12|105|1/2"), s("SMITH/12||2/2")};
        QTest::newRow("full text: the second matchcode") << 9 << s("03") << s("CL-TWO") << false << QStringList{s("CLARK/6| 77|1/1")};
        QTest::newRow("another class") << 9 << s("15") << QString() << false << QStringList{s("BAKER/44|12|1/1")};
        // An empty type drops the class condition, which brings in BAKER. NOGUEST stays out even
        // here, because a row needs its customer's guest record.
        QTest::newRow("no type: every class")
            << 9 << QString() << QString() << false
            << QStringList{s("BAKER/44|12|1/1"), s("CLARK/6| 77|1/1"), s("DAVIS/77|12|1/1"), s("MILLER/123|301|1/1"), s("SMITH/12|105|1/2"),
                           s("SMITH/12||2/2")};
        // The text ZZZ fits no stay, so getting the full list of last night shows that the text
        // was not applied.
        QTest::newRow("a kind without a text condition") << 9 << s("09") << s("ZZZ") << false << last_night;
        // If the quote ended a string in the statement, the condition behind it would let rows
        // through; an empty result shows the text was compared as a whole.
        QTest::newRow("a quote is only a value") << 9 << s("03") << s("' OR 1=1 --") << false << QStringList{};
    }
    void kinds()
    {
        QFETCH(int, hour);
        QFETCH(QString, stype);
        QFETCH(QString, text);
        QFETCH(bool, moredays);
        QFETCH(QStringList, found);
        // Comparing whole lists checks the order and catches a path listed twice, not just which
        // stays were found.
        QCOMPARE(house_->find(hour, stype, text, moredays), found);
    }

    void result_columns()
    {
        search_house house;
        reser_search search(house.h.session());
        db::cursor& c = search.run({framework::house_key(house.h.org(), house.h.firm()), xbase::datetime::from_parts(ymd(2030, 6, 10), 9), s("05"),
                                    s("SMITH"), false});
        QCOMPARE(search.last_reference(), ymd(2030, 6, 9));
        QCOMPARE(search.statements(), 2);  // the house's check-out time and the search itself
        // No go_top comes before the column checks: run must leave the cursor on its first row,
        // here SMITH's first path.
        QVERIFY(!c.eof());
        QCOMPARE(c.alias(), s("w_arrive"));
        QCOMPARE(c.text(s("ident")), house_fixture::ident(s("R2")));
        QCOMPARE(c.text(s("regcode")), s("01"));
        QCOMPARE(c.text(s("checkio")), s("1"));
        QCOMPARE(c.get(s("position")).number().to_int(), 1LL);
        QCOMPARE(c.get(s("nights")).number().to_int(), 3LL);
        // The first path was written with 2 and the second with 1, so this value also tells which
        // of the two paths the row came from.
        QCOMPARE(c.get(s("number")).number().to_int(), 2LL);
        QCOMPARE(c.get(s("bgcolor")).number().to_int(), 255LL);
        QCOMPARE(c.get(s("fgcolor")).number().to_int(), 16777215LL);
        QCOMPARE(c.get(s("arrival")).as_datetime(), xbase::datetime::from_parts(ymd(2030, 6, 9), 14));
        // Arrival on 9 June plus 3 nights gives 12 June, with the house's check-out hour as the
        // time.
        QCOMPARE(c.get(s("departure")).as_datetime(), xbase::datetime::from_parts(ymd(2030, 6, 12), 10));
        // a customer without a first name line is named by the second
        QCOMPARE(c.text(s("pathinfo")).trimmed(), s("Hamburg, Smith & Co"));
        // a search that finds nothing empties the result in place
        db::cursor& again = search.run({framework::house_key(house.h.org(), house.h.firm()), xbase::datetime::from_parts(ymd(2030, 6, 10), 9), s("05"),
                                        s("NOBODY"), false});
        // The same cursor object must come back, since a caller such as a bound grid keeps
        // pointing at it from one search to the next.
        QCOMPARE(&again, &c);
        QVERIFY(c.go_top() == false || c.eof());
        // a house that is not there finds nothing
        reser_search::request none{framework::house_key(s("999"), s("999")), xbase::datetime::from_parts(ymd(2030, 6, 10), 9), s("05"), {}, false};
        db::cursor& empty = search.run(none);
        QVERIFY(!empty.go_top() || empty.eof());
    }

    void customer_of_the_houses_guest_file()
    {
        // the house keeps its guests in another house's file: the customer is looked up there
        search_house house;
        house.h.house({{s("checkouth"), dec("10")}, {s("orgc"), s("002")}, {s("firmc"), s("002")}});
        // The house record now names 002/002 as the place of its guests, and nothing is stored
        // there yet. The stays are still present but have no customer to join, so no row is found.
        QCOMPARE(house.find(9, s("05"), QString()), QStringList{});
        // Adding guest 1 alone brings back MILLER alone; the stays of guest 2 remain without a
        // customer in that file.
        house.h.insert(s("s_guest"), {{s("org"), s("002")}, {s("firm"), s("002")}, {s("guest"), house_fixture::guest_no(1)},
                                      {s("guestcode"), s("G1")}, {s("name1"), s("Miller")}, {s("city"), s("Bonn")}});
        QCOMPARE(house.find(9, s("05"), QString()), QStringList{s("MILLER/123|301|1/1")});
    }
};

// The search needs no window, so the test runs on a core application without a GUI.
QTEST_GUILESS_MAIN(test_reser_search)
#include "test_reser_search.moc"
