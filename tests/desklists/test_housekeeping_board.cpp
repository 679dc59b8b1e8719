// Housekeeping board without a window: the figures of one day, the status colours from the
// rules of "housekstat", and marks with their undo as entries of s_rstatus.
#include <QtTest>

#include "engines/desklists/housekeeping_board.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::desklists::board_row;
using engines::desklists::housekeeping_board;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;

namespace {

// Every date in these tests is counted from this fixed day, so expected strings such as
// "C20300610" hold whatever the computer's clock says.
const date today = ymd(2030, 6, 10);
// A colour is one number with red in the lowest byte, then green, then blue: yellow is 255 + 256 *
// 255 = 65535, and pure blue would be 255 * 65536. White is taken from the board, as it is also
// the answer where no rule holds.
constexpr long long red = 255, yellow = 255 + 256 * 255, white = housekeeping_board::white;

// A booking of `beds` beds in `room` on a path of a stay of reservation type `regcode`.
void stay(house_fixture& h, const QString& tag, const QString& room, date arrival, int nights, int beds,
          const QString& path_state = QStringLiteral(" "), const QString& room_state = QStringLiteral(" "),
          const QString& regcode = QStringLiteral("21"))
{
    // The ident made from the tag ties together the reservation, its path, its booking and its day
    // rows, so two stays in one house need different tags.
    const QString id = house_fixture::ident(tag);
    h.reservation(id, tag, house_fixture::guest_no(1),
                  {{QStringLiteral("regcode"), regcode},
                   {QStringLiteral("arrival"), xbase::datetime::from_parts(arrival, 14)},
                   {QStringLiteral("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10)}});
    // The check-in state is stored twice, on the path and on the room booking, and the two may
    // differ. Which one counts is decided by the request's per-room flag, see
    // checkin_state_per_path_or_per_room().
    h.path(id, 1, arrival, nights, beds, {{QStringLiteral("checkio"), path_state}});
    h.booking(id, 1, room, {{QStringLiteral("beds"), xbase::decimal(beds)}, {QStringLiteral("checkio"), room_state}});
    // The rows per day are made from a record of their own, so beds, dates and reservation type
    // must repeat what the reservation, path and booking say.
    house_fixture::stay s;
    s.ident = id;
    s.beds = xbase::decimal(beds);
    s.number = beds;
    s.regcode = regcode;
    h.days(s, arrival, nights);
}

// Writes straight to s_rstatus without going through mark(). That lets a test set up states that
// mark() would not leave behind, such as a clean and a dirty entry of one room on the same day.
void entry(house_fixture& h, const QString& type, const QString& room, date day, const fixtures::row& more = {})
{
    fixtures::row r{{QStringLiteral("rstype"), type}, {QStringLiteral("room"), room}, {QStringLiteral("regdate"), day}};
    r.insert(r.end(), more.begin(), more.end());
    h.insert(QStringLiteral("s_rstatus"), r);
}

// The house key comes from the fixture's own organisation and firm, so the board reads the house
// in which the rooms were inserted. With `per_room` set, check-ins are counted by the booking's
// state instead of the path's.
engines::desklists::board_request on(const house_fixture& h, date day, bool per_room = false)
{
    return {framework::house_key(h.org(), h.firm()), day, per_room};
}

// Throws with the room's name instead of handing on a null pointer, so a room missing from the
// board is told apart from a wrong figure. The reference points at the board's own row: take it
// anew after a fill.
const board_row& row_of(const housekeeping_board& b, const char* room)
{
    const board_row* r = b.find(QString::fromLatin1(room));
    if (!r)
        throw std::runtime_error(std::string("no row for room ") + room);
    return *r;
}

// The kinds and dates of a room's entries, "C20300610,D20300610".
QString entries_of(house_fixture& h, const QString& room)
{
    QStringList out;
    // The order by kind and then date makes the result comparable as one string, independent of
    // the order in which entries were written: C comes before D, R and S.
    h.session().read_rows(QStringLiteral("SELECT rstype, regdate, closedate FROM s_rstatus WHERE room = ? "
                                         "ORDER BY rstype, regdate"),
                          {xbase::value(room)}, [&](const std::vector<xbase::value>& v) {
                              QString e = v[0].text() + xbase::dtos(v[1].as_date());
                              // A closing date that is null and one that is an empty date both
                              // mean "not closed" and add nothing. A closed report reads
                              // "R20300606/20300608", the report's date before the slash and the
                              // closing date after it.
                              if (v[2].is_date() && !v[2].as_date().empty())
                                  e += u'/' + xbase::dtos(v[2].as_date());
                              out << e;
                              return true;
                          });
    return out.join(u',');
}

}  // namespace

// Qt Test calls the slots in the order declared here and feeds status_colours() from the rows of
// status_colours_data(). The slots that need data build their own house and board, so none relies
// on what another one stored.
class test_housekeeping_board : public QObject {
    Q_OBJECT
private slots:
    void figures_of_the_day();
    void checkin_state_per_path_or_per_room();
    void look_backs();
    void problems_shown();
    void status_colours_data();
    void status_colours();
    void status_expression_built_once();
    void pictures();
    void marking_clean_and_check_with_undo();
    void marking_problems_and_solved();
    void marking_refused_writes_nothing();
};

// Gives one room to each case a booking can be in on the day, compares the counts, then moves the
// same board one day on to see the figures shift.
void test_housekeeping_board::figures_of_the_day()
{
    house_fixture h;
    h.house();
    for (const char* r : {"101", "102", "103", "104", "105", "106"})
        h.room(QString::fromLatin1(r), 3);
    // Valid until the end of 2029, so the room must not appear on a board of June 2030.
    h.room(QStringLiteral("OLD"), 2, 0, ymd(2020, 1, 1), ymd(2029, 12, 31));
    // Equal from and to dates make this entry an area and not a room. It is shown although both
    // dates lie long before the day, and its 4 beds are reported as 0.
    h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("LOBBY")},
                                        {QStringLiteral("descript"), QStringLiteral("Lobby and stairs of the east wing")},
                                        {QStringLiteral("bed"), xbase::decimal(4)},
                                        {QStringLiteral("dfrom"), ymd(2000, 1, 1)},
                                        {QStringLiteral("dto"), ymd(2000, 1, 1)}});
    stay(h, QStringLiteral("A1"), QStringLiteral("101"), today, 2, 3, QStringLiteral("1"));
    // The first night is four days ahead, which gives fnights 4 today and 3 on the next day's
    // board.
    stay(h, QStringLiteral("A2"), QStringLiteral("102"), today.add_days(4), 2, 2);
    stay(h, QStringLiteral("A3"), QStringLiteral("103"), today.add_days(-2), 4, 2);         // stays over the day
    stay(h, QStringLiteral("A4"), QStringLiteral("104"), today.add_days(-3), 3, 2, QStringLiteral("8"));  // leaves on it
    stay(h, QStringLiteral("A5"), QStringLiteral("105"), today, 1, 2, QStringLiteral(" "), QStringLiteral(" "),
         QStringLiteral("11"));  // an option counts nowhere

    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    // One fill takes ten statements for seven rows. The exact number guards against a query per
    // room slipping in; problems_shown() gets 11 because there are reports to read there.
    QCOMPARE(b.statements(), 10);
    QVERIFY(!b.find(QStringLiteral("OLD")));
    QCOMPARE(int(b.rows().size()), 7);

    struct expect {
        const char* room;
        int fnights, arrivals, arrivalsci, stays, departs, departsco, lastdepart;
    };
    // fnights is 0 for a room that is taken on the day, and 9 where no counted booking is under
    // way or ahead: 104 is left on the day, 105 has just the option, 106 has nothing. The other
    // counts are beds, not bookings, so the single booking of 101 gives 3 arrivals.
    const expect table[] = {
        {"101", 0, 3, 3, 0, 0, 0, 0},
        {"102", 4, 0, 0, 0, 0, 0, 0},
        {"103", 0, 0, 0, 2, 0, 0, 0},
        {"104", 9, 0, 0, 0, 2, 2, 1},
        {"105", 9, 0, 0, 0, 0, 0, 0},
        {"106", 9, 0, 0, 0, 0, 0, 0},
    };
    for (const expect& e : table) {
        const board_row& r = row_of(b, e.room);
        // The room is put into the failure text because all rooms run through the same checks, and
        // the bare condition would not tell which of them failed.
        const QByteArray what = QByteArray("room ") + e.room;
        QVERIFY2(r.fnights == e.fnights, what + " fnights " + QByteArray::number(r.fnights));
        QVERIFY2(r.arrivals == e.arrivals && r.arrivalsci == e.arrivalsci, what + " arrivals");
        QVERIFY2(r.stays == e.stays, what + " stays " + QByteArray::number(r.stays));
        QVERIFY2(r.departs == e.departs && r.departsco == e.departsco, what + " departs");
        QVERIFY2(r.lastdepart == e.lastdepart, what + " lastdepart");
        QCOMPARE(r.beds, 3);
    }
    // All 3 beds are checked in, so 3 - 3 = 0 are still awaited, and that zero is drawn as two
    // blanks. Room 104 is the mirror case: both beds have left and none is still in.
    QCOMPARE(row_of(b, "101").arrivalsstr, QStringLiteral("  >|3|"));
    QCOMPARE(row_of(b, "104").departsstr, QStringLiteral("|  |>2"));

    const board_row& area = row_of(b, "LOBBY");
    QVERIFY(area.noroom);
    QCOMPARE(area.beds, 0);
    // The description is cut to 20 characters, which here leaves a blank at the end. The caption
    // drops that blank, and shows no bed count for an area.
    QCOMPARE(area.noroomdes, QStringLiteral("Lobby and stairs of "));
    QCOMPARE(housekeeping_board::room_caption(area), QStringLiteral("Lobby and stairs of"));
    QCOMPARE(housekeeping_board::room_caption(row_of(b, "101")), QStringLiteral("101(3)"));

    // The day after: the arrival of 101 is a stay now, 104 left the day before.
    b.fill(on(h, today.add_days(1)));
    QCOMPARE(row_of(b, "101").stays, 3);
    QCOMPARE(row_of(b, "101").arrivals, 0);
    // The day of leaving itself counts as 1, so a departure one day back gives 2. Zero stays free
    // to mean that no departure was found.
    QCOMPARE(row_of(b, "104").lastdepart, 2);
    QCOMPARE(row_of(b, "102").fnights, 3);
}

// Two paths of one reservation share a room, with path states and booking states set the opposite
// way round, so the two ways of counting give different results from the same data.
void test_housekeeping_board::checkin_state_per_path_or_per_room()
{
    house_fixture h;
    h.house();
    h.room(QStringLiteral("201"), 4);
    // Three beds arriving on two paths: the first path is checked in, its room booking is
    // not; the second path is not, its room booking of one bed is.
    const QString id = house_fixture::ident(QStringLiteral("B1"));
    h.reservation(id, QStringLiteral("B1"), house_fixture::guest_no(1),
                  {{QStringLiteral("regcode"), QStringLiteral("22")},
                   {QStringLiteral("arrival"), xbase::datetime::from_parts(today, 14)},
                   {QStringLiteral("departure"), xbase::datetime::from_parts(today.add_days(2), 10)}});
    h.path(id, 1, today, 2, 2, {{QStringLiteral("checkio"), QStringLiteral("1")}});
    h.path(id, 2, today, 2, 1, {{QStringLiteral("checkio"), QStringLiteral(" ")}});
    h.booking(id, 1, QStringLiteral("201"), {{QStringLiteral("beds"), xbase::decimal(2)}, {QStringLiteral("checkio"), QStringLiteral(" ")}});
    // The text starts at character 58, behind 57 blanks, and must come back as the row's vip
    // without them. It is then added to the caption behind the bed count.
    h.booking(id, 2, QStringLiteral("201"),
              {{QStringLiteral("beds"), xbase::decimal(1)}, {QStringLiteral("checkio"), QStringLiteral("1")},
               {QStringLiteral("match1r"), QString(57, u' ') + QStringLiteral("VIP")}});

    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    QCOMPARE(row_of(b, "201").arrivals, 3);
    // Counted by path: the first path is in with 2 beds, so 3 - 2 = 1 bed is still awaited.
    QCOMPARE(row_of(b, "201").arrivalsci, 2);
    QCOMPARE(row_of(b, "201").arrivalsstr, QStringLiteral("1>|2|"));
    QCOMPARE(row_of(b, "201").vip, QStringLiteral("VIP"));
    QCOMPARE(housekeeping_board::room_caption(row_of(b, "201")), QStringLiteral("201(4) VIP"));
    b.fill(on(h, today, true));
    // Counted by room booking: now the second booking is in with its 1 bed and 2 are awaited. The
    // total of 3 arrivals is the same either way.
    QCOMPARE(row_of(b, "201").arrivalsci, 1);
    QCOMPARE(row_of(b, "201").arrivalsstr, QStringLiteral("2>|1|"));
}

// Covers both edges of the look-back, its separate length for areas, and what a dirty entry does
// to an earlier or same-day clean mark.
void test_housekeeping_board::look_backs()
{
    house_fixture h;
    h.house();
    for (const char* r : {"301", "302", "303", "304", "305"})
        h.room(QString::fromLatin1(r), 2);
    h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("HALL")},
                                        {QStringLiteral("descript"), QStringLiteral("Hall")},
                                        {QStringLiteral("dfrom"), ymd(2000, 1, 1)},
                                        {QStringLiteral("dto"), ymd(2000, 1, 1)}});
    entry(h, QStringLiteral("C"), QStringLiteral("301"), today);
    entry(h, QStringLiteral("S"), QStringLiteral("301"), today.add_days(-2));
    entry(h, QStringLiteral("C"), QStringLiteral("302"), today.add_days(-7));          // exactly N days before
    entry(h, QStringLiteral("C"), QStringLiteral("303"), today.add_days(-3));
    entry(h, QStringLiteral("D"), QStringLiteral("303"), today.add_days(-3));          // dirty since
    entry(h, QStringLiteral("C"), QStringLiteral("304"), today);
    entry(h, QStringLiteral("D"), QStringLiteral("304"), today);                        // dirty on the day
    entry(h, QStringLiteral("C"), QStringLiteral("305"), today.add_days(-6));
    entry(h, QStringLiteral("C"), QStringLiteral("HALL"), today.add_days(-1));
    entry(h, QStringLiteral("S"), QStringLiteral("HALL"), today);

    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    // With 7 days for rooms, an entry d days old gives d + 1 as long as d is below 7: 301 was
    // cleaned today and gives 1, 305 six days ago and gives 7, while 302 at exactly seven days
    // gives 0. Areas look back 1 day, so for HALL just an entry of the day itself counts.
    QCOMPARE(b.lookback(), 7);
    QCOMPARE(b.lookback_areas(), 1);
    struct expect {
        const char* room;
        int lastclean, lastcheck;
        const char *cleaned, *checked;
    };
    // The marks tell the state on the day alone, the numbers tell how long ago. A dirty entry of
    // the same date cancels the clean one (303, 304), and one made on the day shows as "D" in both
    // marks, cleaned and checked.
    const expect table[] = {
        {"301", 1, 3, "X", " "}, {"302", 0, 0, " ", " "}, {"303", 0, 0, " ", " "},
        {"304", 0, 0, "D", "D"}, {"305", 7, 0, " ", " "}, {"HALL", 0, 1, " ", "X"},
    };
    for (const expect& e : table) {
        const board_row& r = row_of(b, e.room);
        const QByteArray what = QByteArray("room ") + e.room;
        QVERIFY2(r.lastclean == e.lastclean, what + " lastclean " + QByteArray::number(r.lastclean));
        QVERIFY2(r.lastcheck == e.lastcheck, what + " lastcheck " + QByteArray::number(r.lastcheck));
        QVERIFY2(r.cleaned == QLatin1String(e.cleaned) && r.checked == QLatin1String(e.checked), what + " marks");
    }

    // A blank control string is a look-back of 0 days; the areas' look-back is their own.
    h.code(QStringLiteral("housekdays"), QString(), QStringLiteral("  "));
    h.code(QStringLiteral("housekday2"), QString(), QStringLiteral("03"));
    housekeeping_board b2(h.session(), &h.config());
    b2.fill(on(h, today));
    QCOMPARE(b2.lookback(), 0);
    QCOMPARE(b2.lookback_areas(), 3);
    // A look-back of 0 days finds nothing, not even today's entry, yet the mark "X" is still set:
    // the mark does not depend on the look-back.
    QCOMPARE(row_of(b2, "301").lastclean, 0);
    QCOMPARE(row_of(b2, "301").cleaned, QStringLiteral("X"));
    // HALL was cleaned one day before, which the areas' 3 days now reach: 1 + 1 = 2. With the 1
    // day used above it was 0.
    QCOMPARE(row_of(b2, "HALL").lastclean, 2);

    // "housekdis" clears the buttons it names.
    QVERIFY(b.enclean() && b.encheck() && b.enprob());
    // One letter per button, in the order clean, check, problem; a "Y" switches its button off.
    // The board made earlier picks this up at its next fill.
    h.code(QStringLiteral("housekdis"), QString(), QStringLiteral("NYY"));
    b.fill(on(h, today));
    QVERIFY(b.enclean());
    QVERIFY(!b.encheck() && !b.enprob());
}

// Each room stands for one rule about which report is shown: its newest one up to the day, and
// that one just while it is open or if it was solved on the day itself.
void test_housekeeping_board::problems_shown()
{
    house_fixture h;
    h.house();
    for (const char* r : {"401", "402", "403", "404", "405", "406"})
        h.room(QString::fromLatin1(r), 1);
    // Leaving out `closed` passes an empty date, which is how an open report is stored.
    const auto report = [&](const char* room, date day, const char* type, const char* text, date closed = {}) {
        entry(h, QStringLiteral("R"), QString::fromLatin1(room), day,
              {{QStringLiteral("probtype"), QString::fromLatin1(type)},
               {QStringLiteral("rsinfo"), xbase::value::memo(QString::fromLatin1(text))},
               {QStringLiteral("closedate"), closed}});
    };
    report("401", today.add_days(-3), "99", "Tap drips", today);            // solved on the day
    report("402", today.add_days(-1), "99", "");                             // free text left empty
    report("403", today.add_days(-1), "02", "");                             // a coded type
    report("404", today.add_days(-5), "99", "Old", today.add_days(-4));
    report("404", today.add_days(-2), "99", "Window", {});                   // the newest counts
    report("405", today.add_days(1), "99", "Tomorrow");                      // after the day
    report("406", today.add_days(-2), "99", "Broken");                       // open, on 404's newest day,
    report("406", today.add_days(-1), "99", "Fixed", today.add_days(-1));    // but solved since

    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    QVERIFY(row_of(b, "401").problem && row_of(b, "401").solved);
    QCOMPARE(row_of(b, "401").descript, QStringLiteral("Tap drips"));
    // Type "99" is the free-text type, so without a text there is nothing to show. A coded type
    // such as "02" in room 403 counts as a problem even with an empty text.
    QVERIFY(!row_of(b, "402").problem);
    QVERIFY(row_of(b, "403").problem && !row_of(b, "403").solved);
    QCOMPARE(row_of(b, "403").probtype, QStringLiteral("02"));
    QVERIFY(row_of(b, "404").problem && !row_of(b, "404").solved);
    QCOMPARE(row_of(b, "404").descript, QStringLiteral("Window"));
    QVERIFY(!row_of(b, "405").problem);
    // The newest report, solved the day before, hides the older open one. That older one has the
    // same date as 404's newest, so reports fetched by date must still be matched to the newest
    // date of their own room, or it would come back here.
    QVERIFY(!row_of(b, "406").problem);
    QCOMPARE(b.statements(), 11);   // the newest report's day per room, then those days' reports
    b.fill(on(h, today.add_days(1)));
    // A solved problem is shown up to its closing day. On the next day the closing date lies
    // before the board's day and the report drops out.
    QVERIFY(!row_of(b, "401").problem);
}

void test_housekeeping_board::status_colours_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QString>("room");
    // The type must be the same here, in the values streamed into the rows and in QFETCH, which is
    // why the colours are declared long long and the blue below is written with an LL suffix.
    QTest::addColumn<long long>("colour");
    // A rule is nine digits, three each for red, green and blue, followed by a condition in which
    // names like #pr stand for columns of the row.
    const QStringList two{QStringLiteral("255000000#pr AND NOT #so"), QStringLiteral("255255000#ld = 1 AND #cl <> \"X\"")};
    // P1 has an open problem and is also left on the day without being cleaned, so both conditions
    // hold for it. Red shows that the first rule in order wins.
    QTest::newRow("open problem first") << two << QStringLiteral("P1") << red;
    QTest::newRow("left on the day") << two << QStringLiteral("L1") << yellow;
    QTest::newRow("left and cleaned") << two << QStringLiteral("LC") << white;
    QTest::newRow("nothing holds") << two << QStringLiteral("Q1") << white;
    QTest::newRow("no rule") << QStringList() << QStringLiteral("P1") << white;
    // A condition that cannot be parsed must not stop the board: the room just stays white.
    QTest::newRow("bad rule") << QStringList{QStringLiteral("255000000#pr AND ((")} << QStringLiteral("P1") << white;
    // This adds a number to a character column, so it gives no truth value to choose a colour by.
    // The result is white, as for a rule that cannot be parsed.
    QTest::newRow("rule of wrong kind") << QStringList{QStringLiteral("255000000#cl + 1")} << QStringLiteral("P1") << white;
    // Blanks in the digits read as zeros: "  0", "  0" and "255" are red 0, green 0, blue 255. S1
    // has 2 beds staying over the day, so the condition holds.
    QTest::newRow("blanks in the colour") << QStringList{QStringLiteral("  0  0255#st > 1")} << QStringLiteral("S1")
                                          << 255LL * 65536;
    QTest::newRow("room not shown") << two << QStringLiteral("NONE") << white;
}

void test_housekeeping_board::status_colours()
{
    QFETCH(QStringList, rules);
    QFETCH(QString, room);
    QFETCH(long long, colour);
    house_fixture h;
    h.house();
    for (const char* r : {"P1", "L1", "LC", "Q1", "S1"})
        h.room(QString::fromLatin1(r), 2);
    // No problem type is given here; the text alone is enough to make the room a problem.
    entry(h, QStringLiteral("R"), QStringLiteral("P1"), today, {{QStringLiteral("rsinfo"), xbase::value::memo(QStringLiteral("Leak"))}});
    stay(h, QStringLiteral("X1"), QStringLiteral("P1"), today.add_days(-2), 2, 2);
    stay(h, QStringLiteral("X2"), QStringLiteral("L1"), today.add_days(-2), 2, 2);
    stay(h, QStringLiteral("X3"), QStringLiteral("LC"), today.add_days(-2), 2, 2);
    entry(h, QStringLiteral("C"), QStringLiteral("LC"), today);
    stay(h, QStringLiteral("X4"), QStringLiteral("S1"), today.add_days(-1), 3, 2);
    int n = 0;
    for (const QString& rule : rules)
        h.code(QStringLiteral("housekstat"), QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')), rule);

    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    QCOMPARE(b.colour_of(room), colour);
    // A rule that cannot be evaluated still ends up in the expression; the expression is empty
    // just when there are no rules at all.
    QCOMPARE(b.status_expression().isEmpty(), rules.isEmpty());
}

void test_housekeeping_board::status_expression_built_once()
{
    house_fixture h;
    h.house();
    h.room(QStringLiteral("1"), 1);
    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    QCOMPARE(b.status_expression(), QString());
    // Without a rule nothing is kept: a rule added later is read at the next call.
    h.code(QStringLiteral("housekstat"), QStringLiteral("01"), QStringLiteral("000255000#lc = 0"));
    const QString built = b.status_expression();
    // The placeholder #lc becomes the column lastclean, the colour 000255000 becomes 255 * 256 =
    // 65280, and white is the value if the condition fails. The room has no clean entry, so
    // lastclean is 0 and it turns green.
    QCOMPARE(built, QStringLiteral("IIF((lastclean = 0), 65280, 16777215)"));
    QCOMPARE(b.colour_of(QStringLiteral("1")), 65280LL);
    // Once built it stays for the life of the board.
    h.code(QStringLiteral("housekstat"), QStringLiteral("00"), QStringLiteral("255000000.T."));
    QCOMPARE(b.status_expression(), built);
    QCOMPARE(b.colour_of(QStringLiteral("1")), 65280LL);
    // Placeholders only in lower case.
    house_fixture h2;
    h2.house();
    h2.code(QStringLiteral("housekstat"), QStringLiteral("01"), QStringLiteral("255000000#LC = 0 OR #st=0 AND #ch=\" \""));
    housekeeping_board b2(h2.session(), &h2.config());
    // #LC is left in the text as it stands, while #st and #ch beside it are replaced.
    QCOMPARE(b2.status_expression(), QStringLiteral("IIF((#LC = 0 OR stays=0 AND checked=\" \"), 255, 16777215)"));
}

// `n` is the total and `c` the part already in or out; the picture shows n - c on the waiting side
// of the arrow and c behind it. With 3 and 1 that is "2>|1|" for arrivals. A zero on either side
// becomes two blanks, a total of 0 gives an empty picture, and longer numbers are not cut: 120 - 7
// = 113.
void test_housekeeping_board::pictures()
{
    struct pic {
        int n, c;
        const char *arrivals, *departs;
    };
    const pic table[] = {
        {0, 0, "", ""},
        {3, 0, "3>|  |", "|3|>  "},
        {3, 1, "2>|1|", "|2|>1"},
        {3, 3, "  >|3|", "|  |>3"},
        {120, 7, "113>|7|", "|113|>7"},
    };
    for (const pic& p : table) {
        QCOMPARE(housekeeping_board::arrivals_picture(p.n, p.c), QString::fromLatin1(p.arrivals));
        QCOMPARE(housekeeping_board::departs_picture(p.n, p.c), QString::fromLatin1(p.departs));
    }
}

void test_housekeeping_board::marking_clean_and_check_with_undo()
{
    house_fixture h;
    h.house();
    for (const char* r : {"501", "502", "503"})
        h.room(QString::fromLatin1(r), 1);
    entry(h, QStringLiteral("D"), QStringLiteral("501"), today);
    entry(h, QStringLiteral("C"), QStringLiteral("503"), today.add_days(1));   // newer than the day

    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    QCOMPARE(row_of(b, "501").cleaned, QStringLiteral("D"));
    using code = housekeeping_board::mark_code;
    // Marks, then fills again, since the checks that follow read the board's rows as well as the
    // table. `day` is the board's day, while r.today stays the computer's date, so a call can make
    // the two differ.
    const auto mark = [&](code c, bool undo, QStringList rooms, date day = today) {
        housekeeping_board::mark_request r;
        r.code = c;
        r.day = day;
        r.today = today;
        r.undo = undo;
        r.rooms = rooms;
        r.user = QStringLiteral("MAID");
        const int n = b.mark(r);
        b.fill(on(h, day));
        return n;
    };
    // Room 501 is named twice but ends up with one entry, and its dirty entry is gone. Room 503
    // keeps its entry of the day after and gets none for today, because a newer one is already
    // there.
    QCOMPARE(mark(code::clean, false, {QStringLiteral("501"), QStringLiteral("502"), QStringLiteral("503"), QStringLiteral("501")}), 3);
    QCOMPARE(entries_of(h, QStringLiteral("501")), QStringLiteral("C20300610"));
    QCOMPARE(entries_of(h, QStringLiteral("502")), QStringLiteral("C20300610"));
    QCOMPARE(entries_of(h, QStringLiteral("503")), QStringLiteral("C20300611"));
    QCOMPARE(row_of(b, "501").cleaned, QStringLiteral("X"));
    QCOMPARE(row_of(b, "501").lastclean, 1);
    // Twice on one day: still one entry.
    QCOMPARE(mark(code::clean, false, {QStringLiteral("501")}), 0);
    QCOMPARE(entries_of(h, QStringLiteral("501")), QStringLiteral("C20300610"));
    // The stamp of the remover goes with the removal; the dirty entry is not restored.
    QCOMPARE(mark(code::clean, true, {QStringLiteral("501")}), 1);
    QCOMPARE(entries_of(h, QStringLiteral("501")), QString());
    QCOMPARE(row_of(b, "501").cleaned, QStringLiteral(" "));
    QCOMPARE(mark(code::clean, true, {QStringLiteral("501")}), 0);
    // Checked is a kind of its own.
    QCOMPARE(mark(code::check, false, {QStringLiteral("502")}), 1);
    // Checking adds an entry beside the clean one, and its undo takes away just that entry.
    QCOMPARE(entries_of(h, QStringLiteral("502")), QStringLiteral("C20300610,S20300610"));
    QCOMPARE(row_of(b, "502").checked, QStringLiteral("X"));
    QCOMPARE(mark(code::check, true, {QStringLiteral("502")}), 1);
    QCOMPARE(entries_of(h, QStringLiteral("502")), QStringLiteral("C20300610"));
    // Only on the computer's date.
    QCOMPARE(mark(code::check, false, {QStringLiteral("502")}, today.add_days(-1)), 0);
    QCOMPARE(entries_of(h, QStringLiteral("502")), QStringLiteral("C20300610"));
}

void test_housekeeping_board::marking_problems_and_solved()
{
    house_fixture h;
    h.house();
    for (const char* r : {"601", "602"})
        h.room(QString::fromLatin1(r), 1);
    // A report that was closed two days before the board's day: it must neither be offered for
    // editing nor be reopened by an undo.
    entry(h, QStringLiteral("R"), QStringLiteral("602"), today.add_days(-4),
          {{QStringLiteral("probtype"), QStringLiteral("03")}, {QStringLiteral("closedate"), today.add_days(-2)}});

    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    using code = housekeeping_board::mark_code;
    QStringList asked;
    // What the dialog will return: empty stands for cancel, otherwise two characters of type
    // followed by the text, as in "99Broken lamp". The lambda holds it by reference, so each step
    // below can set its own answer before marking.
    std::optional<QString> answer;
    const auto mark = [&](code c, bool undo, const char* room) {
        housekeeping_board::mark_request r;
        r.code = c;
        r.day = today;
        r.today = today;
        r.undo = undo;
        r.rooms = {QString::fromLatin1(room)};
        r.user = QStringLiteral("MAID");
        // Stands in for the dialog. It notes the text the dialog would start with, so the tests
        // can tell an edit of an open problem from a new report.
        r.ask = [&](const QString& initial) {
            asked << initial;
            return answer;
        };
        const int n = b.mark(r);
        b.fill(on(h, today));
        return n;
    };
    // A cancelled dialog changes nothing.
    answer.reset();
    QCOMPARE(mark(code::problem, false, "601"), 0);
    QCOMPARE(entries_of(h, QStringLiteral("601")), QString());
    answer = QStringLiteral("99Broken lamp");
    QCOMPARE(mark(code::problem, false, "601"), 1);
    QVERIFY(row_of(b, "601").problem && !row_of(b, "601").solved);
    QCOMPARE(row_of(b, "601").descript, QStringLiteral("Broken lamp"));
    // An open problem starts the dialog with its type and text and keeps its date.
    answer = QStringLiteral("99Broken lamp and socket");
    QCOMPARE(mark(code::problem, false, "601"), 1);
    QCOMPARE(asked.last(), QStringLiteral("99Broken lamp"));
    QCOMPARE(row_of(b, "601").descript, QStringLiteral("Broken lamp and socket"));
    // Solved, and the undo of the solve reopens it.
    QCOMPARE(mark(code::solved, false, "601"), 1);
    QCOMPARE(entries_of(h, QStringLiteral("601")), QStringLiteral("R20300610/20300610"));
    QVERIFY(row_of(b, "601").solved);
    // No open problem is left to solve, so nothing changes and the count is 0.
    QCOMPARE(mark(code::solved, false, "601"), 0);
    QCOMPARE(mark(code::solved, true, "601"), 1);
    QCOMPARE(entries_of(h, QStringLiteral("601")), QStringLiteral("R20300610"));
    QVERIFY(row_of(b, "601").problem && !row_of(b, "601").solved);
    // Undo of the problem removes the day's report.
    QCOMPARE(mark(code::problem, true, "601"), 1);
    QCOMPARE(entries_of(h, QStringLiteral("601")), QString());
    // A problem solved before the day: a new report of its own; the old one is left alone and
    // the undo of a solve does not reopen a problem solved on another day.
    QCOMPARE(mark(code::solved, true, "602"), 0);
    answer = QStringLiteral("01");
    QCOMPARE(mark(code::problem, false, "602"), 1);
    // The only report of 602 is already solved, so the dialog starts empty instead of with its
    // type "03". The answer "01" has no text, which is enough for a coded type.
    QCOMPARE(asked.last(), QString());
    QCOMPARE(entries_of(h, QStringLiteral("602")), QStringLiteral("R20300606/20300608,R20300610"));
    QVERIFY(row_of(b, "602").problem);
    QCOMPARE(row_of(b, "602").probtype, QStringLiteral("01"));
}

// Marking 501 above removed a dirty entry and added a clean one; this test makes the write fail
// and checks that neither half is stored for any of the rooms named.
void test_housekeeping_board::marking_refused_writes_nothing()
{
    house_fixture h;
    h.house();
    for (const char* r : {"701", "702"})
        h.room(QString::fromLatin1(r), 1);
    entry(h, QStringLiteral("D"), QStringLiteral("701"), today);
    // Another workstation holds the writer's turn of the status entries: the mark waits,
    // gives up, and stores nothing; the dirty entry stays.
    db::session other(h.installation(), db::session_options::unattended());
    other.open(QStringLiteral("s_rstatus"));
    db::transaction_guard held(other, QStringLiteral("s_rstatus"));
    // Changes the user column alone, so the kinds and dates compared further down stay as they
    // were.
    other.execute(QStringLiteral("UPDATE s_rstatus SET user = 'OTHER'"));
    // Short waits on the marking session keep the test quick: mark() has to give up while the
    // other session still holds its transaction.
    h.session().set_lock_timeout(300);
    h.session().set_busy_timeout(300);
    housekeeping_board b(h.session(), &h.config());
    b.fill(on(h, today));
    housekeeping_board::mark_request r;
    r.code = housekeeping_board::mark_code::clean;
    // Both dates are the same, so the date rule lets the mark through and the held transaction is
    // what makes it fail.
    r.day = r.today = today;
    r.rooms = {QStringLiteral("701"), QStringLiteral("702")};
    r.user = QStringLiteral("MAID");
    QVERIFY_THROWS_EXCEPTION(db::error, b.mark(r));
    // Read while the other transaction is still open, so reading is possible where writing was
    // refused. Room 702 shows that no room of the request was marked on its own.
    QCOMPARE(entries_of(h, QStringLiteral("701")), QStringLiteral("D20300610"));
    QCOMPARE(entries_of(h, QStringLiteral("702")), QString());
    // Ends the other session's transaction before the board is read again. Room 701 is still dirty
    // afterwards, so the refused mark was not carried out late.
    held.commit();
    b.fill(on(h, today));
    QCOMPARE(row_of(b, "701").cleaned, QStringLiteral("D"));
}

// Runs the tests on a QCoreApplication, with no display needed. The .moc file has to be included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(test_housekeeping_board)
#include "test_housekeeping_board.moc"
