// Attraction events without a widget: the load count, the drop, the voucher codes and the
// calendar's geometry and display rows.
#include <QtTest>

#include "engines/attractions/attract_calendar.h"
#include "engines/attractions/attract_events.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::datetime;
using xbase::decimal;

namespace {

// The tests share this one date: event() writes it to regdate, and the fill and package tests use
// it as the arrival day.
const date day1 = ymd(2030, 6, 10);
// Builds a time of day on a placeholder date, 1 January of year 100, because an event keeps its
// day in regdate and btime and etime matter here for their clock part.
datetime at(int h, int m, date d = date::from_ymd(100, 1, 1)) { return datetime::from_parts(d, h, m); }

// Test bench around the house fixture. A test first inserts its rows, then calls open(), then
// places the event cursor with on(), since the store works from the row that cursor stands on.
struct events_desk {
    house_fixture h;
    // Both pointers stay null until open() points them at cursors of the fixture's session. on()
    // and store() dereference them without a check, so open() has to come first.
    db::cursor* ev = nullptr;
    db::cursor* at_ = nullptr;
    events_desk()
    {
        h.house();
        h.house_of(QStringLiteral("002"), QStringLiteral("001"));
    }
    // A groupsize of 0 makes an event weigh its participants; with a positive groupsize the event
    // weighs one, however many take part. The expected counts below rest on this.
    void attraction(const QString& code, int groupsize, int maxnum, const QString& org = QStringLiteral("001"))
    {
        h.insert(QStringLiteral("s_attract"), {{QStringLiteral("org"), org},
                                                {QStringLiteral("attract"), code},
                                                {QStringLiteral("groupsize"), decimal(groupsize)},
                                                {QStringLiteral("maxnum"), decimal(maxnum)}});
    }
    // Inserts one event row at position 1 on day1. The firm is not set here, though on() looks for
    // 001. Type R with an ident is a reservation's event; type P with an empty ident serves as a
    // package template.
    void event(const QString& ident, int attrpos, const QString& code, int h1, int m1, int h2, int m2, int n,
               const QString& org = QStringLiteral("001"), const QString& type = QStringLiteral("R"))
    {
        h.insert(QStringLiteral("s_attrevent"), {{QStringLiteral("org"), org},
                                                  {QStringLiteral("type"), type},
                                                  {QStringLiteral("ident"), house_fixture::ident(ident)},
                                                  {QStringLiteral("position"), decimal(1)},
                                                  {QStringLiteral("attrpos"), decimal(attrpos)},
                                                  {QStringLiteral("attract"), code},
                                                  {QStringLiteral("regdate"), day1},
                                                  {QStringLiteral("btime"), at(h1, m1)},
                                                  {QStringLiteral("etime"), at(h2, m2)},
                                                  {QStringLiteral("numberat"), decimal(n)}});
    }
    void open()
    {
        // Table buffering lets the tests change, append and delete rows without saving, which is
        // how they show that the store reads the buffer and not just the stored rows.
        ev = &h.session().open(QStringLiteral("s_attrevent"), QStringLiteral("s_attrevent"), db::buffering::table);
        // on() builds its seek key for this order, so the order must be set before the first seek.
        ev->set_order(QStringLiteral("lkey"));
        at_ = &h.session().open(QStringLiteral("s_attract"), QStringLiteral("s_attract"));
    }
    // Builds a new store at each call over the same two cursors, so whatever carries over from one
    // call to the next lives in the cursors and their buffers.
    engines::attractions::attract_events store() { return engines::attractions::attract_events(h.session(), *ev, *at_); }
    // Moves the event cursor to a type R row and tells whether it was found. Templates of type P
    // are out of its reach, because the R is fixed in the key.
    bool on(const QString& ident, int attrpos, const QString& org = QStringLiteral("001"))
    {
        // The key is fixed width, so the parts need their padding: for R1 and attrpos 1 it is 001,
        // 001R, the padded ident, "  1", eight blanks and "  1". The blanks stand for the part
        // that is passed as an empty string to key_of() in the last test.
        return ev->seek(org + QStringLiteral("001R") + house_fixture::ident(ident) + QStringLiteral("  1") + QString(8, u' ') +
                        xbase::padl(QString::number(attrpos), 3), db::seek_mode::exact);
    }
};

}  // namespace

// QtTest runs the private slots as tests; a slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row.
class test_attract_events : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and data row, so global state set by one run
    // does not leak into the next.
    void init() { framework::g() = {}; }
    void peak_is_the_true_peak_data();
    void peak_is_the_true_peak();
    void count_reads_the_buffer_and_every_house();
    void drop_snaps_and_stays_in_the_day_data();
    void drop_snaps_and_stays_in_the_day();
    void locator_codes();
    void codes_move_to_the_old_ones();
    void window_zoom_and_pan_data();
    void window_zoom_and_pan();
    void marks_and_boxes();
    void fill_groups_and_loads();
    void packages_offered_and_pasted();
    void reservation_path_of_an_event_key();
};

void test_attract_events::peak_is_the_true_peak_data()
{
    QTest::addColumn<int>("groupsize");
    QTest::addColumn<int>("which");
    // The column type must match both the QFETCH and the return type of countconcurrencies(),
    // hence the LL suffix on the values.
    QTest::addColumn<long long>("expected");
    // A 10:00-12:00 x5, B 10:15-10:30 x1, C 11:00-12:00 x5: A meets B and C at different times
    QTest::newRow("A counts the peak with C") << 0 << 1 << 10LL;
    // At 10:15 to 10:30 A and B run together, 5 + 1 = 6. C starts at 11:00 and adds nothing.
    QTest::newRow("B meets A only") << 0 << 2 << 6LL;
    QTest::newRow("C meets A") << 0 << 3 << 10LL;
    // In groups A, B and C weigh one each. A meets B and later C, but not both at once, so its
    // peak is 2 and not 3.
    QTest::newRow("groups: A") << 3 << 1 << 2LL;
    QTest::newRow("groups: B") << 3 << 2 << 2LL;
    QTest::newRow("groups: C") << 3 << 3 << 2LL;
}

// Adding up whatever overlaps A would give 5 + 1 + 5 = 11. The count has to be the highest load at
// one moment, which is 5 + 5 = 10 while A and C run together.
void test_attract_events::peak_is_the_true_peak()
{
    QFETCH(int, groupsize);
    QFETCH(int, which);
    QFETCH(long long, expected);
    events_desk d;
    // The limit of 8 lies below the expected 10 on purpose of the data: the count reports the load
    // as it is and is not capped at maxnum.
    d.attraction(QStringLiteral("BOAT"), groupsize, 8);
    d.event(QStringLiteral("RA"), 1, QStringLiteral("BOAT"), 10, 0, 12, 0, 5);
    d.event(QStringLiteral("RB"), 1, QStringLiteral("BOAT"), 10, 15, 10, 30, 1);
    d.event(QStringLiteral("RC"), 1, QStringLiteral("BOAT"), 11, 0, 12, 0, 5);
    // touching: 12:00-13:00 does not overlap any of them
    d.event(QStringLiteral("RD"), 1, QStringLiteral("BOAT"), 12, 0, 13, 0, 7);
    d.open();
    // The column "which" counts from 1, while the list index counts from 0.
    QVERIFY(d.on(QStringList{QStringLiteral("RA"), QStringLiteral("RB"), QStringLiteral("RC")}.at(which - 1), 1));
    QCOMPARE(d.store().countconcurrencies(), expected);
}

void test_attract_events::count_reads_the_buffer_and_every_house()
{
    events_desk d;
    d.attraction(QStringLiteral("BOAT"), 0, 8);
    d.attraction(QStringLiteral("BOAT"), 4, 8, QStringLiteral("002"));
    d.event(QStringLiteral("R1"), 1, QStringLiteral("BOAT"), 10, 0, 11, 0, 3);
    // another house's event of the same code counts, weighed by its own attraction (a group)
    d.event(QStringLiteral("R9"), 1, QStringLiteral("BOAT"), 10, 30, 11, 30, 6, QStringLiteral("002"));
    // a template of a package never counts
    d.event(QString(), 1, QStringLiteral("BOAT"), 10, 0, 11, 0, 9, QStringLiteral("001"), QStringLiteral("P"));
    d.open();
    QVERIFY(d.on(QStringLiteral("R1"), 1));
    // R1 brings its 3 participants. R9 brings 1, because house 002 has a groupsize of 4 for the
    // same code, although 6 people take part: 3 + 1 = 4.
    QCOMPARE(d.store().countconcurrencies(), 4LL);
    // the unsaved participants count at once, a row deleted in the buffer no more
    d.ev->replace(QStringLiteral("numberat"), decimal(5));
    // The buffered 5 replaces the stored 3, so 5 + 1 = 6 without a save.
    QCOMPARE(d.store().countconcurrencies(), 6LL);
    QVERIFY(d.on(QStringLiteral("R9"), 1, QStringLiteral("002")));
    // The deletion hits the row under the cursor, R9, so the cursor must return to R1 before the
    // next count. R1's 5 participants are then left alone.
    d.ev->mark_deleted();
    QVERIFY(d.on(QStringLiteral("R1"), 1));
    QCOMPARE(d.store().countconcurrencies(), 5LL);
    // an unsaved new event overlapping it
    d.ev->append();
    // append() leaves the cursor on the new row, so these replacements fill it field by field.
    // Starting at 10:59, it shares a single minute with R1, which ends at 11:00, and that is
    // enough to count.
    for (const auto& [f, v] : std::vector<std::pair<const char*, xbase::value>>{
             {"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")}, {"type", QStringLiteral("R")},
             {"ident", house_fixture::ident(QStringLiteral("R2"))}, {"position", decimal(1)}, {"attrpos", decimal(1)},
             {"attract", QStringLiteral("BOAT")}, {"regdate", day1}, {"btime", at(10, 59)}, {"etime", at(12, 0)},
             {"numberat", decimal(2)}})
        d.ev->replace(QString::fromLatin1(f), v);
    // Counted from the new row itself, 2 + 5 = 7. The next check goes back to R1 and must get the
    // same sum from the other side.
    QCOMPARE(d.store().countconcurrencies(), 7LL);
    QVERIFY(d.on(QStringLiteral("R1"), 1));
    QCOMPARE(d.store().countconcurrencies(), 7LL);
    QCOMPARE(d.store().attraction_of_current()->maxnum, 8LL);
    // R1 already holds attrpos 1 at position 1, so the next free number there is 2.
    QCOMPARE(d.store().next_attrpos(framework::house_key(QStringLiteral("001"), QStringLiteral("001")), QStringLiteral("R"),
                                    house_fixture::ident(QStringLiteral("R1")), 1, QString(8, u' ')),
             2);
}

void test_attract_events::drop_snaps_and_stays_in_the_day_data()
{
    // Times are minutes since midnight, so 600 is 10:00 and 1440 the end of the day; shift is the
    // distance dragged, negative for upwards.
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("nbegin");
    QTest::addColumn<int>("nend");
    // With no shift, both ends go to the nearest quarter: 607 is 7 minutes past 600 and falls
    // back, and 667 goes to 660 the same way.
    QTest::newRow("10:07-11:07 in place") << 607 << 667 << 0 << 600 << 660;
    // 608 is nearer to 615 and 652 nearer to 645, so the ends move towards each other and 44
    // minutes become 30.
    QTest::newRow("10:08-10:52 shortens") << 608 << 652 << 0 << 615 << 645;
    // Both 601 and 606 snap to 600, which would leave an event of no length; the end is moved to
    // 615 to keep a quarter hour.
    QTest::newRow("10:01-10:06 keeps a quarter") << 601 << 606 << 0 << 600 << 615;
    QTest::newRow("25 minutes down") << 540 << 600 << 25 << 570 << 630;
    // Moving up by 8 minutes would begin before midnight. The event is put back at 0 with its full
    // hour, not cut at the day's edge.
    QTest::newRow("halves away from zero") << 0 << 60 << -8 << 0 << 60;
    QTest::newRow("before midnight: the day's start") << 60 << 180 << -120 << 0 << 120;
    // 1320 + 60 and 1410 + 60 give 1380 to 1470, 30 minutes past the day. The whole event moves
    // back by 30, so its 90 minutes survive.
    QTest::newRow("past midnight: the day's end") << 1320 << 1410 << 60 << 1350 << 1440;
    QTest::newRow("a whole day stays the day") << 0 << 1440 << 300 << 0 << 1440;
}

void test_attract_events::drop_snaps_and_stays_in_the_day()
{
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(int, shift);
    const engines::attractions::dropped_times t = engines::attractions::snap_drop(begin, end, shift);
    QTEST(t.begin, "nbegin");
    QTEST(t.end, "nend");
}

void test_attract_events::locator_codes()
{
    events_desk d;
    d.event(QStringLiteral("R1"), 1, QStringLiteral("BOAT"), 10, 0, 11, 0, 3);
    d.open();
    QVERIFY(d.on(QStringLiteral("R1"), 1));
    d.ev->replace(QStringLiteral("voucherid"), QStringLiteral("12345"));
    // Saving makes 12345 a stored code; the code appended further down stays in the buffer, so the
    // two kinds of clash are tested apart.
    d.ev->save();
    // random codes: five characters of the alphabet, never a neighbour twice
    const QString alphabet = QString::fromLatin1(engines::attractions::locator_alphabet);
    // The default source is random, so one draw proves little; 200 draws give a repeated neighbour
    // a fair chance to show up.
    for (int k = 0; k < 200; ++k) {
        const QString code = d.store().genlocator();
        QCOMPARE(code.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(alphabet.contains(code.at(i)));
            if (i)
                QVERIFY(code.at(i) != code.at(i - 1));
        }
    }
    QVERIFY(!alphabet.contains(u'I') && !alphabet.contains(u'O') && !alphabet.contains(u'0'));
    // a draw that meets a stored code, then the buffer's code, draws again
    QVERIFY(d.on(QStringLiteral("R1"), 1));
    d.ev->append();
    d.ev->replace(QStringLiteral("type"), QStringLiteral("R"));
    d.ev->replace(QStringLiteral("attrpos"), decimal(2));
    d.ev->replace(QStringLiteral("voucherid"), QStringLiteral("23456"));
    // draw k gives the indexes k, k, k+1, k+2, k+3: "12345", then "23456", then "34567"
    int call = 0;
    // Replaces the random source with known indexes, five calls to a draw, and ignores its
    // argument. After the first character the index counts through the alphabet without the
    // previous character. So in draw 0 index 0 gives 1, then index 0 again gives 2, as 1 is left
    // out, and index 1 gives 3.
    auto fixed = [&call](int) {
        const int k = call / 5, place = call % 5;
        ++call;
        return place == 0 ? k : k + place - 1;
    };
    QCOMPARE(d.store().genlocator(fixed), QStringLiteral("34567"));
    // Three draws of five characters: the first meets the stored code, the second the buffered
    // one, the third is free.
    QCOMPARE(call, 15);
    // every draw clashes: no code, after 60 draws
    call = 0;
    // This source yields 12345 each time, which is stored, so the search has to give up with an
    // empty result instead of looping on. 60 draws of five characters make 300 calls.
    QCOMPARE(d.store().genlocator([&call](int) {
        const int place = call++ % 5;
        return place == 0 ? 0 : place - 1;
    }),
             QString());
    QCOMPARE(call, 300);
}

void test_attract_events::codes_move_to_the_old_ones()
{
    events_desk d;
    d.event(QStringLiteral("R1"), 1, QStringLiteral("BOAT"), 10, 0, 11, 0, 3);
    d.open();
    QVERIFY(d.on(QStringLiteral("R1"), 1));
    d.ev->replace(QStringLiteral("voucherid"), QStringLiteral("ABCDE"));
    d.store().withdraw_codes();
    // Field text comes back padded to the field's width, so the blanks are trimmed before
    // comparing.
    QCOMPARE(xbase::rtrim(d.ev->text(QStringLiteral("oldvid"))), QStringLiteral("ABCDE"));
    QVERIFY(d.ev->text(QStringLiteral("voucherid")).trimmed().isEmpty());
    QVERIFY(d.ev->text(QStringLiteral("oldoid")).trimmed().isEmpty());
    // nothing to move: the old ones stay
    d.store().withdraw_codes();
    // voucherid is blank by now; moving it regardless would wipe the code kept in oldvid.
    QCOMPARE(xbase::rtrim(d.ev->text(QStringLiteral("oldvid"))), QStringLiteral("ABCDE"));
}

void test_attract_events::window_zoom_and_pan_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("nfrom");
    QTest::addColumn<int>("nto");
    // Zooming in takes 240 minutes off the end and leaves the start: 1440 becomes 1200.
    QTest::newRow("in") << "in" << 480 << 1440 << 480 << 1200;
    // A window of 240 minutes is the smallest, so it stays as it is.
    QTest::newRow("in at the smallest") << "in" << 480 << 720 << 480 << 720;
    // The end already stands at midnight, so the 240 extra minutes are added at the start: 480
    // becomes 240.
    QTest::newRow("out") << "out" << 480 << 1440 << 240 << 1440;
    QTest::newRow("out to the day") << "out" << 0 << 1200 << 0 << 1440;
    QTest::newRow("out at the day") << "out" << 0 << 1440 << 0 << 1440;
    // Panning moves both ends by 120 minutes and keeps the length. A window already at the day's
    // edge in that direction does not move.
    QTest::newRow("later") << "later" << 480 << 960 << 600 << 1080;
    QTest::newRow("earlier") << "earlier" << 600 << 1080 << 480 << 960;
    QTest::newRow("later at the end") << "later" << 480 << 1440 << 480 << 1440;
    QTest::newRow("earlier at the start") << "earlier" << 0 << 600 << 0 << 600;
}

void test_attract_events::window_zoom_and_pan()
{
    QFETCH(QString, op);
    QFETCH(int, from);
    QFETCH(int, to);
    const engines::attractions::time_window w{from, to};
    const engines::attractions::time_window n = op == u"in"      ? engines::attractions::zoom(w, 1)
                                       : op == u"out"   ? engines::attractions::zoom(w, -1)
                                       : op == u"later" ? engines::attractions::pan(w, 1)
                                                        : engines::attractions::pan(w, -1);
    QTEST(n.daystart, "nfrom");
    QTEST(n.dayend, "nto");
    const auto b = engines::attractions::buttons_of(n);
    // The buttons are checked against the resulting window: zooming in is offered while it is
    // longer than 240 minutes, panning down while it ends before midnight.
    QCOMPARE(b.zoomin, n.dayend - n.daystart > 240);
    QCOMPARE(b.pandown, n.dayend != 1440);
}

void test_attract_events::marks_and_boxes()
{
    // The argument is pixels per hour, the result minutes between marks. 120 pixels with a mark
    // each 15 minutes, and 60 with one each 30, both put the marks 30 pixels apart; at 40 they
    // fall back to full hours.
    QCOMPARE(engines::attractions::mark_step(120), 15);
    QCOMPARE(engines::attractions::mark_step(60), 30);
    QCOMPARE(engines::attractions::mark_step(40), 60);
    // 08:00 to 24:00 at 40 pixels: lines at every hour, the first hidden; labels 08:00 to 23:00
    const auto marks = engines::attractions::axis_marks(480, 1440, 40);
    // 08:00 to 24:00 spans 16 hours, and both ends get a mark, hence 17. The last one sits at 16 *
    // 40 = 640 and carries no label.
    QCOMPARE(int(marks.size()), 17);
    QVERIFY(!marks.front().line_shown);
    QCOMPARE(marks.front().text, QStringLiteral("08:00"));
    QCOMPARE(marks.at(15).text, QStringLiteral("23:00"));
    QVERIFY(!marks.back().label);
    QCOMPARE(marks.back().y, 640);
    const auto lines = engines::attractions::day_lines(480, 1440, 40);
    // One fewer than the axis marks, because the line at the very top is left out and the first
    // comes after an hour, at 40.
    QCOMPARE(int(lines.size()), 16);
    QCOMPARE(lines.front(), 40);
    // 10:00-11:30 with 15 trip minutes at 40 pixels from 08:00
    const auto b = engines::attractions::place_box(100, 1, 1, 600, 690, 15, 480, 40);
    // 15 minutes at 40 pixels an hour are 10 pixels, and the trip part is one pixel taller than
    // that.
    QCOMPARE(b.trip_height, 11);
    QCOMPARE(b.event_height, 60);
    // 10:00 lies two hours below 08:00, at 80 pixels. The trip comes before the event, so the box
    // starts 10 pixels higher, at 70.
    QCOMPARE(b.top, 70);
    QCOMPARE(b.width, 100);
    // overlap groups side by side in 100 pixels
    const std::vector<std::tuple<int, int, int, int>> places{{2, 1, 0, 48}, {2, 2, 50, 50}, {3, 1, 0, 31}, {3, 2, 33, 31}, {3, 3, 66, 34}};
    // Two columns of 50 leave a gap of 2, so the first is 48 wide. Three columns start at 0, 33
    // and 66; the last has no gap after it and takes the remaining pixel too, 100 - 66 = 34.
    for (const auto& [cnt, pos, left, width] : places) {
        const auto p = engines::attractions::place_box(100, cnt, pos, 600, 660, 0, 480, 40);
        QCOMPARE(p.left, left);
        QCOMPARE(p.width, width);
    }
}

void test_attract_events::fill_groups_and_loads()
{
    events_desk d;
    d.attraction(QStringLiteral("BOAT"), 2, 1);
    d.event(QStringLiteral("R1"), 1, QStringLiteral("BOAT"), 9, 0, 10, 0, 2);
    d.event(QStringLiteral("R1"), 2, QStringLiteral("BOAT"), 9, 30, 11, 0, 2);
    d.event(QStringLiteral("R1"), 3, QStringLiteral("BOAT"), 10, 30, 12, 0, 2);
    // touching the last one: a group of its own
    d.event(QStringLiteral("R1"), 4, QStringLiteral("BOAT"), 12, 0, 13, 0, 2);
    // ends when it begins: not shown
    d.event(QStringLiteral("R1"), 5, QStringLiteral("BOAT"), 14, 0, 14, 0, 2);
    d.open();
    engines::attractions::fill_request r;
    r.arrival = day1;
    r.nights = 40;
    r.order = QStringLiteral("lkey");
    // The front part of the lkey key, up to the ident, selects the rows of one reservation.
    r.parent_key = QStringLiteral("001001R") + house_fixture::ident(QStringLiteral("R1"));
    const auto rows = engines::attractions::fill_rows(d.h.session(), *d.ev, *d.at_, r);
    QCOMPARE(int(rows.size()), 4);
    // The first and third events do not overlap, but the second meets both, so the three form one
    // group with three columns. The load is still 2, since no more than two run at the same
    // moment.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[size_t(i)].groupcnt, 3);
        QCOMPARE(rows[size_t(i)].grouppos, i + 1);
        QCOMPARE(rows[size_t(i)].concurrent, 2LL);
    }
    QCOMPARE(rows[3].groupcnt, 1);
    QCOMPARE(rows[3].concurrent, 1LL);
    // schedday counts from 1, so an event on the arrival day has 1.
    QCOMPARE(rows[0].schedday, 1);
    // a period that begins the day after shows nothing; another parent shows nothing
    r.arrival = day1.add_days(1);
    QVERIFY(engines::attractions::fill_rows(d.h.session(), *d.ev, *d.at_, r).empty());
    r.arrival = day1;
    r.parent_key = QStringLiteral("001001R") + house_fixture::ident(QStringLiteral("R2"));
    QVERIFY(engines::attractions::fill_rows(d.h.session(), *d.ev, *d.at_, r).empty());
    // package mode: by day offset, an offset of `nights` is past the shown days
    QVERIFY(d.on(QStringLiteral("R1"), 1));
    // The change is to the buffered row of attrpos 1; the other events keep their day, so one
    // event alone moves past the two shown days.
    d.ev->replace(QStringLiteral("day"), decimal(2));
    r.parent_key.clear();
    r.packdef = true;
    r.nights = 2;
    auto pack = engines::attractions::fill_rows(d.h.session(), *d.ev, *d.at_, r);
    QCOMPARE(int(pack.size()), 3);
    r.nights = 3;
    pack = engines::attractions::fill_rows(d.h.session(), *d.ev, *d.at_, r);
    QCOMPARE(int(pack.size()), 4);
    // Day offset 2 is the third shown day. In package mode the load is not counted and stays 0.
    QCOMPARE(pack[0].schedday, 3);
    QCOMPARE(pack[0].concurrent, 0LL);
    // the cursor stands where it stood
    QCOMPARE(d.ev->number(QStringLiteral("attrpos")).to_int(), 1);
}

void test_attract_events::packages_offered_and_pasted()
{
    events_desk d;
    // P1's article billed 1 and -1: not offered; P2's 2 and -1: offered
    for (const auto& [pack, article] : {std::pair{"P1", "ART1"}, std::pair{"P2", "ART2"}})
        d.h.insert(QStringLiteral("s_attrpack"), {{QStringLiteral("pack"), QString::fromLatin1(pack)}, {QStringLiteral("article"), QString::fromLatin1(article)},
                                                   {QStringLiteral("descript"), QStringLiteral("Package ") + QString::fromLatin1(pack)}});
    d.h.journal_head(QStringLiteral("R1"), 1);
    // An article's quantities are summed over the bill: ART1 comes to 1 - 1 = 0, ART2 to 2 - 1 =
    // 1, and a package needs a sum above zero to be offered.
    d.h.journal_line(QStringLiteral("R1"), 1, QStringLiteral("ART1"), day1, 1, decimal(10), QStringLiteral("1"), decimal(0));
    d.h.journal_line(QStringLiteral("R1"), 1, QStringLiteral("ART1"), day1, -1, decimal(10), QStringLiteral("1"), decimal(0));
    d.h.journal_line(QStringLiteral("R1"), 1, QStringLiteral("ART2"), day1, 2, decimal(10), QStringLiteral("1"), decimal(0));
    d.h.journal_line(QStringLiteral("R1"), 1, QStringLiteral("ART2"), day1, -1, decimal(10), QStringLiteral("1"), decimal(0));
    d.event(QString(), 1, QStringLiteral("BOAT"), 10, 0, 11, 0, 0, QStringLiteral("001"), QStringLiteral("P"));
    d.open();
    engines::attractions::attract_events::path_info path{QStringLiteral("001"), QStringLiteral("001"), house_fixture::ident(QStringLiteral("R1")), 1, day1, 3};
    auto offer = d.store().offered(path);
    QCOMPARE(int(offer.size()), 1);
    QCOMPARE(offer[0].pack.trimmed(), QStringLiteral("P2"));
    QCOMPARE(offer[0].events, 0);
    // a template of day 5 pasted into 3 nights lands on day 3, the departure day
    std::vector<xbase::value> row;
    // The template is the one event row in the table, so the top row is the right one to copy.
    QVERIFY(d.ev->go_top());
    for (int f = 0; f < d.ev->field_count(); ++f)
        row.push_back(d.ev->get(f));
    // These edits change the copied values, not the template's row. index_of() finds the places,
    // so the test does not depend on the field order.
    row[size_t(d.ev->index_of(QStringLiteral("day")))] = decimal(5);
    row[size_t(d.ev->index_of(QStringLiteral("pack")))] = QStringLiteral("P2      ");
    row[size_t(d.ev->index_of(QStringLiteral("voucherid")))] = QStringLiteral("ZZZZZ");
    d.store().insertevent(row, path);
    // insertevent() leaves the cursor on the new row, which the checks read. Day 5 is cut to the 3
    // nights of the path, and regdate follows the cut day, 10 June + 3 = 13 June.
    QCOMPARE(d.ev->number(QStringLiteral("day")).to_int(), 3);
    QCOMPARE(d.ev->day(QStringLiteral("regdate")), day1.add_days(3));
    QCOMPARE(d.ev->text(QStringLiteral("type")), QStringLiteral("R"));
    // A voucher code belongs to one event, so the code put into the copied row must not reach the
    // pasted one.
    QVERIFY(d.ev->text(QStringLiteral("voucherid")).trimmed().isEmpty());
    d.ev->save();
    QCOMPARE(d.store().offered(path)[0].events, 1);
    // overwrite: the path's events of the package go
    d.store().removepackage(path, QStringLiteral("P2"));
    QCOMPARE(d.store().offered(path)[0].events, 0);
    // the form's own bill lines count as they stand, unsaved ones too: P1's article billed
    // once more and P2's taken back twice
    db::cursor& lines = d.h.session().open(QStringLiteral("s_journal"), QStringLiteral("s_journal"), db::buffering::table);
    lines.set_order(QStringLiteral("ident"));
    QVERIFY(lines.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R1"))));
    // One existing bill line serves as the pattern for the appended ones, which then differ from
    // it just in article and quantity.
    std::vector<std::pair<int, xbase::value>> line;
    for (int f = 0; f < lines.field_count(); ++f)
        line.emplace_back(f, lines.get(f));
    // The unsaved lines turn the offer round: ART1 goes from 0 to 1, ART2 from 1 to 1 - 1 - 1 =
    // -1.
    for (const auto& [article, quantity] : {std::pair{"ART1", 1}, std::pair{"ART2", -1}, std::pair{"ART2", -1}}) {
        lines.append(line);
        lines.replace(QStringLiteral("article"), QString::fromLatin1(article));
        lines.replace(QStringLiteral("jquantity"), decimal(quantity));
    }
    offer = d.store().offered(path);
    QCOMPARE(int(offer.size()), 1);
    QCOMPARE(offer[0].pack.trimmed(), QStringLiteral("P1"));
}

void test_attract_events::reservation_path_of_an_event_key()
{
    // The jump from an event to its reservation: the event's fields are read from the row its
    // key names, whatever the widths of the key's parts.
    events_desk d;
    d.h.reservation(QStringLiteral("R1"), QStringLiteral("REG"), QString());
    d.h.path(QStringLiteral("R1"), 1, day1, 2, 1);
    d.h.reservation(QStringLiteral("R2"), QStringLiteral("REG"), QString());
    d.event(QStringLiteral("R1"), 7, QStringLiteral("BOAT"), 9, 0, 10, 0, 1);
    d.event(QStringLiteral("R2"), 1, QStringLiteral("BOAT"), 9, 0, 10, 0, 1);      // no path 1
    d.event(QStringLiteral("R1"), 2, QStringLiteral("BOAT"), 9, 0, 10, 0, 1, QStringLiteral("001"), QStringLiteral("P"));
    d.open();
    // Builds the key from typed values, leaving the padding to the cursor, in the order org, firm,
    // type, ident, position, an empty part and attrpos.
    const auto key_of = [&](const QString& ident, int attrpos, const QString& type) {
        return d.ev->key_of({QStringLiteral("001"), QStringLiteral("001"), type, house_fixture::ident(ident), decimal(1), QString(), decimal(attrpos)});
    };
    QVERIFY(d.on(QStringLiteral("R2"), 1));  // the forms' cursor stays where it stands
    // Position 1 and attrpos 7 differ here, so taking the wrong number from the key would show in
    // the position check.
    const auto found = engines::attractions::reservation_event_path(d.h.session(), key_of(QStringLiteral("R1"), 7, QStringLiteral("R")));
    QVERIFY(found.has_value());
    QCOMPARE(found->house, framework::house_key(QStringLiteral("001"), QStringLiteral("001")));
    QCOMPARE(found->ident, house_fixture::ident(QStringLiteral("R1")));
    QCOMPARE(found->position, 1);
    // The form's cursor still stands on R2, so the lookup for R1 did not move it.
    QCOMPARE(d.ev->text(QStringLiteral("ident")), house_fixture::ident(QStringLiteral("R2")));
    // no such event, a package's event, an event whose path is gone, no key at all
    for (const QString& key : {key_of(QStringLiteral("R1"), 8, QStringLiteral("R")), key_of(QStringLiteral("R1"), 2, QStringLiteral("P")),
                               key_of(QStringLiteral("R2"), 1, QStringLiteral("R")), QString()})
        QVERIFY2(!engines::attractions::reservation_event_path(d.h.session(), key), qPrintable(key));
    // asked again: the lookup's own cursor was closed and opens anew
    QVERIFY(engines::attractions::reservation_event_path(d.h.session(), key_of(QStringLiteral("R1"), 7, QStringLiteral("R"))));
}

// The guiless main starts a core application without a GUI, so the tests run without a display.
// The moc file is included because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(test_attract_events)
#include "test_attract_events.moc"
