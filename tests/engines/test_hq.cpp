// Reservation engine: path driver, daily rows and head totals, allocation states, path
// checks, change log, colour, stay history, check-in state, spare beds, VAT by date,
// invoice totals on the journal and on the billing grid, payments and balancing.
#include <QtTest>

#include "engine_desk.h"
#include "engines/common/code_control.h"
#include "engines/common/house_rules.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::reservation_context;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

// Each test builds its own desk: rows go in through reserve() and d.h, then open(), then on_head()
// and, where a path matters, on_path() place the cursors before an engine call on d.hq. Results
// are read back from the same cursors, so most checks see buffered values and not saved ones;
// d.save() is called where a test needs stored rows. Qt Test calls a slot ending in _data first
// and then runs its partner once per row, with init() and cleanup() around each row.
class test_hq : public QObject {
    Q_OBJECT

private slots:
    // Several tests set process-wide switches such as g_rtex, g_checkinext or g_exe and don't
    // restore them. This reset before each run keeps one test's switches out of the next, so the
    // order of the tests doesn't matter.
    void init() { reset_globals(); }
    // Qt Test calls this even when a check has failed and left the test early, so a fixed time set
    // by one test can't reach the next one.
    void cleanup() { os::clock::reset(); }

    void daily_rows_and_head_totals_data();
    void daily_rows_and_head_totals();
    void rows_follow_the_stay();
    void booked_guests_freeze_before_arrival_data();
    void booked_guests_freeze_before_arrival();
    void arrdep_data();
    void arrdep();
    void bedsarerooms();
    void roomstatus_data();
    void roomstatus();
    void unassigned_rooms_become_a_booking_at_check_in();

    void vat_by_date_data();
    void vat_by_date();
    void invoice_totals_data();
    void invoice_totals();
    void more_rates_than_slots_are_refused();
    void conversion_rounding_to_the_cent();
    void billing_grid_gives_the_same_cents();
    void net_tax_lines_data();
    void net_tax_lines();
    void article_text_by_language();
    void net_tax_on_the_billing_grid();
    void vat_codes_follow_their_changes();

    void failed_call_leaves_the_edit_as_it_was();
    void house_rules_data();
    void house_rules();
    void blank_type_is_never_listed();
    void control_positions_written_data();
    void control_positions_written();
    void check_in_state_data();
    void check_in_state();
    void spare_beds_data();
    void spare_beds();
    void change_history_lines();
    void colour_data();
    void colour();
    void path_checks();
    void stay_history_rows_data();
    void stay_history_rows();
    void stay_history_switches();
    void payment_presets();
    void prepayment_deduction();
    void balancing_positions_data();
    void balancing_positions();
};

// --- path driver and daily rows ------------------------------------------------------------------

void test_hq::daily_rows_and_head_totals_data()
{
    // The test splits each item at '+' and ':'. "2+2:4" is a path that starts two days after
    // arrival1, stays two nights and has four guests.
    QTest::addColumn<QString>("paths");   // "offset+nights:guests" per path
    QTest::addColumn<QString>("quota");
    QTest::addColumn<QString>("store");
    // One character per weekday with Monday first. In "000000Y" the seventh is set, which locks
    // Sunday; arrival1 falls on a Monday the 10th, so the locked night is the 16th.
    QTest::addColumn<QString>("dowlock");
    // Written as day:guests, with the day of the month only. An empty string means the path has no
    // daily rows at all.
    QTest::addColumn<QString>("days1");   // rows of path 1
    QTest::addColumn<int>("head_number");
    QTest::addColumn<int>("head_nights");

    // With a single path the head simply takes over its figures: 10 guests and 3 nights, with one
    // row per night and none for the day of departure.
    QTest::newRow("one path") << "0+3:10" << "1" << "Y" << "" << "10:10,11:10,12:10" << 10 << 3;
    // Both paths lie on the same two days, so their guests add up to 10 + 4 = 14, while the nights
    // stay at 2 because the stay as a whole is no longer.
    QTest::newRow("two paths, same nights") << "0+2:10,0+2:4" << "1" << "Y" << "" << "10:10,11:10" << 14 << 2;
    // The paths follow each other, so no day holds more than 10 guests and the head gets 10, not
    // 14. The nights run over both paths: 2 + 2 = 4.
    QTest::newRow("consecutive paths: busiest day") << "0+2:10,2+2:4" << "1" << "Y" << "" << "10:10,11:10" << 10 << 4;
    // With store "N" no daily rows exist from which a busiest day could be taken, so the head
    // falls back to the plain sum, 10 + 4 = 14.
    QTest::newRow("no occupancy: no rows, sum of paths") << "0+2:10,2+2:4" << "1" << "N" << "" << "" << 14 << 4;
    // Eight nights give rows for the 10th to the 17th, less the locked 16th, so seven remain. The
    // head still says 8 nights: a locked day removes a row but doesn't shorten the stay.
    QTest::newRow("allotment with Sunday locked") << "0+8:2" << "0" << "Y" << "000000Y"
                                                   << "10:2,11:2,12:2,13:2,14:2,15:2,17:2" << 2 << 8;
    // Same stay and same lock as the row above, with quota "1" in place of "0". The lock then has
    // no effect and all eight rows are written.
    QTest::newRow("booking keeps a locked Sunday") << "0+8:2" << "1" << "Y" << "000000Y"
                                                   << "10:2,11:2,12:2,13:2,14:2,15:2,16:2,17:2" << 2 << 8;
    // A path without guests still gets its daily row, here with 0 in it. The busiest day is then 0
    // as well, and the nights must still come out as 1 + 1 = 2.
    QTest::newRow("no guests on any day: sums stay") << "0+1:0,1+1:0" << "1" << "Y" << "" << "10:0" << 0 << 2;
}

void test_hq::daily_rows_and_head_totals()
{
    QFETCH(QString, paths);
    QFETCH(QString, quota);
    QFETCH(QString, store);
    QFETCH(QString, dowlock);
    QFETCH(QString, days1);
    QFETCH(int, head_number);
    QFETCH(int, head_nights);

    desk d;
    const QStringList items = paths.split(u',');
    // quota and store are fields of the head, whereas dowlock belongs to the path and is passed
    // with each d.h.path() call below.
    reserve(d, {{QStringLiteral("quota"), quota}, {QStringLiteral("store"), store}}, int(items.size()));
    int pos = 0;
    for (const QString& item : items) {
        const int offset = item.section(u'+', 0, 0).toInt();
        const int nights = item.section(u'+', 1).section(u':', 0, 0).toInt();
        const int guests = item.section(u':', 1).toInt();
        d.h.path(R1, ++pos, arrival1.add_days(offset), nights, guests, {{QStringLiteral("dowlock"), dowlock}});
    }
    d.open();
    d.on_head();
    // The pointer is put on the last path on purpose: allpath() walks over all paths, and the
    // closing check on position shows that it returns to this one and doesn't stay on some other
    // path.
    d.on_path(items.size());
    // allpath() takes the step as text and runs it for each path of the head; the head totals
    // below depend on every path having been visited.
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    QCOMPARE(d.days_of(1), days1);
    QCOMPARE(num(d.head_num("number")), QString::number(head_number));
    QCOMPARE(num(d.head_num("nights")), QString::number(head_nights));
    // the path pointer is back where it stood
    QCOMPARE(num(d.path_num("position")), QString::number(items.size()));
}

// Runs resdcreate() repeatedly over the same reservation while the stay, the head and the nights
// change in between, to show that existing rows are moved, updated or dropped and not just added
// to.
void test_hq::rows_follow_the_stay()
{
    desk d;
    reserve(d, {}, 2);
    d.h.path(R1, 1, arrival1, 5, 2);
    d.h.path(R1, 2, arrival1, 2, 3);
    d.open();
    d.on_head();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    // Saving here makes the rows stored ones, so the next run has to change and delete saved rows
    // and not merely rebuild what is in the buffer.
    d.save();
    QCOMPARE(d.days_of(1), QStringLiteral("10:2,11:2,12:2,13:2,14:2"));

    // a day later and two nights shorter: first row gone, no rows past the departure
    d.on_path(1);
    // All three fields must change together to describe one stay: from the 11th to the 14th is 3
    // nights. The rows of the 10th and of the old fifth night, the 14th, have to go, which leaves
    // 11, 12 and 13.
    db::cursor& p = d.c("s_reser_p");
    p.replace(QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1.add_days(1), 14));
    p.replace(QStringLiteral("departure"), xbase::datetime::from_parts(arrival1.add_days(4), 10));
    p.replace(QStringLiteral("nights"), decimal(3));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    QCOMPARE(d.days_of(1), QStringLiteral("11:2,12:2,13:2"));
    QCOMPARE(d.days_of(2), QStringLiteral("10:3,11:3"));

    // the type and the guest of the head follow onto every row
    db::cursor& head = d.c("s_reser");
    // regcode, quota and guest_r are set on the head alone. The daily rows hold copies of them, so
    // a run that only looked at changed paths would leave old values in the rows.
    head.replace(QStringLiteral("regcode"), QStringLiteral("05"));
    head.replace(QStringLiteral("quota"), QStringLiteral("0"));
    head.replace(QStringLiteral("guest_r"), house_fixture::guest_no(7));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    db::cursor& days = d.c("s_reser_d");
    int rows = 0;
    for (bool ok = days.go_top(); ok && !days.eof(); ok = days.skip(), ++rows) {
        QCOMPARE(days.get(QStringLiteral("regcode")).text(), QStringLiteral("05"));
        QCOMPARE(days.get(QStringLiteral("quota")).text(), QStringLiteral("0"));
        QCOMPARE(days.get(QStringLiteral("guest_r")).text(), house_fixture::guest_no(7));
    }
    // Three rows of path 1 plus two of path 2. The count guards the loop above, which would
    // otherwise pass with no rows at all.
    QCOMPARE(rows, 5);

    // a path of no nights keeps no rows; running again over the same data writes nothing
    d.save();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    // An unchanged reservation must leave the buffer clean. If the engine replaced fields or
    // rebuilt rows with equal values, every save would write the whole stay again.
    QVERIFY(!d.pending());
    d.on_path(2);
    p.replace(QStringLiteral("nights"), decimal(0));
    // Departure on the day of arrival goes with nights = 0. Path 2 then loses its two rows, the
    // 10th and the 11th; resdcreate() is called directly here and works on the path the pointer
    // stands on.
    p.replace(QStringLiteral("departure"), xbase::datetime::from_parts(arrival1, 18));
    d.hq->resdcreate();
    QCOMPARE(d.days_of(2), QString());
}

void test_hq::booked_guests_freeze_before_arrival_data()
{
    QTest::addColumn<int>("days_before");
    // The path has 12 guests now and numberbook 10 from before. A result of 12 means that
    // numberbook still follows the guests, 10 that it is frozen.
    QTest::addColumn<int>("numberbook");
    QTest::newRow("twenty days before: follows") << 20 << 12;
    // The limit itself still belongs to the open period: with original = 14, a run exactly 14 days
    // before arrival takes over the 12.
    QTest::newRow("fourteen days before: still follows") << 14 << 12;
    QTest::newRow("ten days before: frozen") << 10 << 10;
}

void test_hq::booked_guests_freeze_before_arrival()
{
    QFETCH(int, days_before);
    QFETCH(int, numberbook);
    // The house field original holds the number of days before arrival at which the booked figure
    // stops following the current one.
    desk d({{QStringLiteral("original"), decimal(14)}});
    reserve(d);
    d.h.path(R1, 1, arrival1, 2, 12, {{QStringLiteral("numberbook"), decimal(10)}});
    d.open();
    d.on_head();
    // Today is set relative to the arrival, so the distance is the same whenever the test is run.
    // The clock has to be in place before allpath(), which compares the arrival with it.
    os::fixed_clock clock(QDateTime(arrival1.add_days(-days_before).to_qdate(), QTime(9, 0)));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
    d.on_path(1);
    QCOMPARE(num(d.path_num("numberbook")), QString::number(numberbook));
    db::cursor& days = d.c("s_reser_d");
    QVERIFY(days.go_top());
    // The daily row carries its own numberbook, and it must agree with the path whether the figure
    // was taken over or frozen.
    QCOMPARE(num(days.get(QStringLiteral("numberbook")).number()), QString::number(numberbook));
}

// The two flags tell apart how the paths join. The rows show split set for paths that follow
// without a gap and have equal guests, and split2 for paths that follow without a gap whatever
// their guests.
void test_hq::arrdep_data()
{
    QTest::addColumn<QString>("paths");
    QTest::addColumn<int>("arrivals");
    QTest::addColumn<int>("overnights");
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("split2");
    // Overnights count every path in full: 2 nights x 10 + 3 nights x 4 = 32. Arrivals are 10 and
    // not 14, because the four guests of the second path are taken as part of the group that is
    // already there.
    QTest::newRow("consecutive 10 and 4") << "0+2:10,2+3:4" << 10 << 32 << false << true;
    // Six guests arrive once and stay on, so arrivals are 6, while overnights are 2 x 6 + 2 x 6 =
    // 24.
    QTest::newRow("consecutive 6 and 6") << "0+2:6,2+2:6" << 6 << 24 << true << true;
    // The second path starts on day 2 while the first lasts until day 3, so these are different
    // guests: 6 + 6 = 12 arrivals and 3 x 6 + 2 x 6 = 30 overnights.
    QTest::newRow("overlapping") << "0+3:6,2+2:6" << 12 << 30 << false << false;
    // One free night between the paths is enough to make the second a new arrival, so 12 arrivals
    // are counted although the guests are equal in number.
    QTest::newRow("gap between") << "0+2:6,3+2:6" << 12 << 24 << false << false;
    QTest::newRow("one path") << "0+2:5" << 5 << 10 << false << false;
}

void test_hq::arrdep()
{
    QFETCH(QString, paths);
    QFETCH(int, arrivals);
    QFETCH(int, overnights);
    QFETCH(bool, split);
    QFETCH(bool, split2);
    desk d;
    const QStringList items = paths.split(u',');
    reserve(d, {}, int(items.size()));
    int pos = 0;
    for (const QString& item : items)
        d.h.path(R1, ++pos, arrival1.add_days(item.section(u'+', 0, 0).toInt()),
                 item.section(u'+', 1).section(u':', 0, 0).toInt(), item.section(u':', 1).toInt());
    d.open();
    d.on_head();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.arrdep()")));
    QCOMPARE(num(d.hq->arrivals), QString::number(arrivals));
    QCOMPARE(num(d.hq->overnights), QString::number(overnights));
    QCOMPARE(d.hq->pathonlysplit, split);
    QCOMPARE(d.hq->pathonlysplit2, split2);
    // The head's arrival is that of the first path, including its hour of 14.
    QCOMPARE(d.c("s_reser").get(QStringLiteral("arrival")).as_datetime(), xbase::datetime::from_parts(arrival1, 14));

    // in browse mode only the split flag changes
    d.edit = false;
    // The 99 is a value that no row could produce, so finding it again after the call proves the
    // head wasn't recalculated in browse mode.
    d.c("s_reser").replace(QStringLiteral("nights"), decimal(99));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.arrdep()")));
    QCOMPARE(num(d.head_num("nights")), QStringLiteral("99"));
    // For the row with 6 and 6 this flag was true a moment ago in edit mode, so the browse run has
    // to clear it actively; in the other rows it was false already.
    QVERIFY(!d.hq->pathonlysplit);
}

void test_hq::bedsarerooms()
{
    desk d;
    reserve(d);
    // Type 1 asks for 3 with 1 served elsewhere, which leaves 2 and is more than rtb1 = 1. Type 2
    // asks for 1 with 2 served elsewhere, which counts as 0 and not as -1.
    d.h.path(R1, 1, arrival1, 1, 2,
             {{QStringLiteral("rtr1"), decimal(3)}, {QStringLiteral("rtex1"), decimal(1)}, {QStringLiteral("rtb1"), decimal(1)},
              {QStringLiteral("rtr2"), decimal(1)}, {QStringLiteral("rtex2"), decimal(2)},
              {QStringLiteral("rtr11"), decimal(2)}});
    d.open();
    d.on_head();
    d.on_path(1);
    QCOMPARE(num(d.hq->bedsarerooms()), QStringLiteral("2"));  // 2 + 0, type 11 not counted
    // The switch brings the types above the basic range into the count. Type 11 then adds its 2,
    // so 2 + 0 + 2 = 4.
    framework::g().inst.g_rtex = true;
    QCOMPARE(num(d.hq->bedsarerooms()), QStringLiteral("4"));
    // With rtb1 = 4 type 1 counts 4, since that is more than the 2 left of its request. The sum
    // becomes 4 + 0 + 2 = 6, so each type contributes the larger of the two figures.
    d.c("s_reser_p").replace(QStringLiteral("rtb1"), decimal(4));
    QCOMPARE(num(d.hq->bedsarerooms()), QStringLiteral("6"));
}

void test_hq::roomstatus_data()
{
    // Each pair names a numeric field of the path. The two results are separate: bed is checked
    // against st_hqbed and rtype against st_hqrtype, with a blank for nothing, "1" for partly and
    // "2" for fully covered.
    QTest::addColumn<QString>("fields");  // name=value;...
    QTest::addColumn<QString>("bed");
    QTest::addColumn<QString>("rtype");
    QTest::newRow("nothing booked") << "beds=3;b1=3" << " " << " ";
    // 2.96 becomes 3.0 at one decimal and so equals the 3 beds wanted. Compared unrounded, the
    // path would be shown as only partly covered.
    QTest::newRow("all beds, rounded to one decimal") << "beds=3;b1=3;bedsbooked=2.96;r1=3" << "2" << "2";
    // The total of 3 beds matches, but they are all in group 1 (r1 = 3) while the path wants 2 in
    // group 1 and 1 in group 2. The total alone is therefore not enough for "2".
    QTest::newRow("beds booked, one group short") << "beds=3;b1=2;b2=1;bedsbooked=3;r1=3" << "1" << " ";
    QTest::newRow("rooms: one of two requested") << "beds=3;b1=3;rtr3=2;rtb3=1" << " " << "1";
    // rtex3 = 1 takes the one requested room off type 3, so nothing is left open and the state is
    // complete although rtb3 is empty.
    QTest::newRow("rooms: request served by another type") << "beds=3;b1=3;rtr3=1;rtex3=1" << " " << "2";
    // Nothing was requested for type 4, yet a room of it is booked. More than the request counts
    // as complete.
    QTest::newRow("rooms beyond the request") << "beds=3;b1=3;rtb4=1" << " " << "2";
}

void test_hq::roomstatus()
{
    QFETCH(QString, fields);
    QFETCH(QString, bed);
    QFETCH(QString, rtype);
    desk d;
    reserve(d);
    fixtures::row r{{QStringLiteral("b1"), decimal(0)}};
    for (const QString& item : fields.split(u';'))
        r.emplace_back(item.section(u'=', 0, 0), dec(item.section(u'=', 1).toLatin1().constData()));
    d.h.path(R1, 1, arrival1, 1, 3, r);
    d.open();
    d.on_head();
    d.on_path(1);
    // roomstatus() works on the current path only, which is why on_path(1) has to come first.
    d.hq->roomstatus();
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), bed);
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqrtype")).text(), rtype);
}

void test_hq::unassigned_rooms_become_a_booking_at_check_in()
{
    desk d;
    // "U" on the head marks rooms not yet assigned. Only path 2 is checked in, and the test shows
    // that this one path changes the head's state for the whole reservation.
    reserve(d, {{QStringLiteral("reduce_q"), QStringLiteral("U")}}, 2);
    d.h.path(R1, 1, arrival1, 1, 2);
    d.h.path(R1, 2, arrival1, 1, 2, {{QStringLiteral("checkio"), QStringLiteral("1")}});
    d.open();
    d.on_head();
    d.on_path(1);
    d.hq->resdcreate();
    // Seen from path 1 alone, which is not checked in, the "U" still stands and is passed on to
    // the path's bed state.
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), QStringLiteral("U"));
    // the call reaches the engine through the form's member as well
    QVERIFY(d.hq->allpath(QStringLiteral("THISFORM.f_hq.resdcreate()")));
    // Once the run has reached the checked-in path 2, the head switches from "U" to "Y", and path
    // 2 no longer shows "U" in its bed state.
    QCOMPARE(d.head_text("reduce_q"), QStringLiteral("Y"));
    d.on_path(2);
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("st_hqbed")).text(), QStringLiteral(" "));
    QCOMPARE(d.days_of(2), QStringLiteral("10:2"));
    db::cursor& days = d.c("s_reser_d");
    // The key is the reservation's key followed by the path number, right-aligned in three places,
    // so "  2" finds the first daily row of path 2. That row must carry the head's new state and
    // not the old "U".
    QVERIFY(days.seek(d.key(R1) + QStringLiteral("  2")));
    QCOMPARE(days.get(QStringLiteral("reduce_q")).text(), QStringLiteral("Y"));
}

// --- VAT and invoice totals -----------------------------------------------------------------------

namespace {

// VAT code "19": 19 % from the start, 16 % from 1 July 2020, 19 % again from 1 January 2021;
// "07": 7 %; "05": 5 %; "10", "12": 10 %, 12 %.
void vat_codes(desk& d, bool deleted_july = false)
{
    // The control text begins with the rate in hundredths of a percent in four digits, so "1900"
    // is 19 %. A dated change is a row of its own, whose code is the base code followed by the day
    // it starts, as year, month and day.
    d.h.code(QStringLiteral("vat"), QStringLiteral("19"), QStringLiteral("1900"));
    d.h.code(QStringLiteral("vat"), QStringLiteral("1920200701"), QStringLiteral("1600"));
    d.h.code(QStringLiteral("vat"), QStringLiteral("1920210101"), QStringLiteral("1900"));
    d.h.code(QStringLiteral("vat"), QStringLiteral("07"), QStringLiteral("0700"));
    d.h.code(QStringLiteral("vat"), QStringLiteral("05"), QStringLiteral("0500"));
    d.h.code(QStringLiteral("vat"), QStringLiteral("10"), QStringLiteral("1000"));
    d.h.code(QStringLiteral("vat"), QStringLiteral("12"), QStringLiteral("1200"));
    if (deleted_july) {
        db::cursor& c = d.h.session().at(QStringLiteral("fx_c_code"));
        // The row is marked in its delete field and stays in the table, so the lookup by date has
        // to skip it itself.
        QVERIFY(c.locate(QStringLiteral("code = '1920200701'")));
        c.replace(QStringLiteral("delete"), QStringLiteral("Y"));
        c.save();
    }
}

// Lines "quantity*price[-discount%]@rate", comma-separated, on head 1 of R1.
void lines(desk& d, const QString& layout)
{
    int k = 0;
    // Skipping empty parts lets an empty layout produce no lines, which the case of a head without
    // lines relies on. Every rate used in a layout needs a code in vat_codes(), because the rate
    // doubles as the code.
    for (const QString& item : layout.split(u',', Qt::SkipEmptyParts)) {
        const QString qp = item.section(u'@', 0, 0);
        const QString rate = item.section(u'@', 1);
        const QString price = qp.section(u'*', 1).section(u'-', 0, 0);
        // For "2*10.00-10%@19" qp is "2*10.00-10%", the price "10.00" and the discount "10" once
        // the percent sign is cut off. A '-' begins the discount, so this notation can't express a
        // negative price.
        const QString disc = qp.contains(u'-') ? qp.section(u'-', 1).chopped(1) : QStringLiteral("0");
        // The rate is used twice: padded to two digits as the VAT code ("7" becomes "07") and as
        // the number in the line. The articles are named A1, A2 and so on, in the order of the
        // layout.
        d.h.journal_line(R1, 1, QStringLiteral("A%1").arg(++k), arrival1, qp.section(u'*', 0, 0).toLongLong(),
                         dec(price.toLatin1().constData()), rate.rightJustified(2, u'0'), dec(rate.toLatin1().constData()),
                         {{QStringLiteral("jdiscount"), dec(disc.toLatin1().constData())}});
    }
}

QString line_values(db::cursor& c, const char* field, const QString& prefix)
{
    // Collects one field over the lines of a reservation in cursor order. Lines with jbuilder "2",
    // the net-tax lines that the engine adds itself, are left out, so the list matches the lines a
    // test has written. The call moves the cursor to its end.
    QStringList out;
    const int f = c.field_index(QString::fromLatin1(field));
    for (bool ok = c.go_top(); ok && !c.eof(); ok = c.skip())
        if ((c.text(QStringLiteral("org")) + c.text(QStringLiteral("firm"))
             + c.text(QStringLiteral("ident"))).startsWith(prefix)
            && c.text(QStringLiteral("jbuilder")) != u"2")
            out << c.get(f).number().rescale(2).to_qstring();
    return out.join(u',');
}

QString slot_values(db::cursor& head)
{
    QStringList out;
    for (int i = 1; i <= 4; ++i) {
        const decimal rate = head.get(QStringLiteral("jtax%1").arg(i)).number();
        // 99.99 stands for a slot that isn't in use, so it is left out. A head without lines
        // therefore gives an empty string.
        if (rate == dec("99.99"))
            continue;
        // Each slot is printed as rate:gross:tax. The gross is in the currency of the invoice and
        // the tax in the house's own currency, which makes a difference only in the test with
        // francs.
        out << QStringLiteral("%1:%2:%3").arg(num(rate), head.get(QStringLiteral("jgross%1").arg(i)).number().rescale(2).to_qstring(),
                                              head.get(QStringLiteral("etaxa%1").arg(i)).number().rescale(2).to_qstring());
    }
    return out.join(u',');
}

void invoice_desk(desk& d, const QString& layout, const fixtures::row& head_fields = {})
{
    reserve(d);
    vat_codes(d);
    // The caller's fields come after the default currency in the same list. The amounts passed by
    // invoice_totals() are added this way.
    fixtures::row hf{{QStringLiteral("currency"), QStringLiteral("EUR")}};
    hf.insert(hf.end(), head_fields.begin(), head_fields.end());
    d.h.journal_head(R1, 1, hf);
    lines(d, layout);
    d.open();
    d.on_head();
    // invoicetotal() works on the current invoice head. The head number is right-aligned in four
    // places, so "   1" is head 1 and must be found before any call. A failed QVERIFY in a helper
    // ends only the helper, not the test that called it.
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + QStringLiteral("   1")));
}

}  // namespace

void test_hq::vat_by_date_data()
{
    QTest::addColumn<date>("day");
    // When set, the 16 % row is marked deleted before the lookup, and a day inside its period then
    // has to fall back to the row before it, the base row with 19 %.
    QTest::addColumn<bool>("july_deleted");
    QTest::addColumn<QString>("rate");
    QTest::newRow("before the dated rows") << ymd(2019, 5, 1) << false << "19";
    // A dated row counts from its own day on; the rate is that of the latest row that starts on or
    // before the day asked for.
    QTest::newRow("first day of the 16 % row") << ymd(2020, 7, 1) << false << "16";
    QTest::newRow("inside the 16 % row") << ymd(2020, 8, 15) << false << "16";
    QTest::newRow("first day of 2021") << ymd(2021, 1, 1) << false << "19";
    QTest::newRow("16 % row marked deleted") << ymd(2020, 8, 15) << true << "19";
    QTest::newRow("empty date: base row") << date() << false << "19";
}

void test_hq::vat_by_date()
{
    QFETCH(date, day);
    QFETCH(bool, july_deleted);
    QFETCH(QString, rate);
    desk d;
    vat_codes(d, july_deleted);
    d.open();
    QCOMPARE(num(d.hq->getjtax(day, QStringLiteral("19"))), rate);
    // A code that isn't in the table gives 0 and no error.
    QCOMPARE(num(d.hq->getjtax(day, QStringLiteral("XX"))), QStringLiteral("0"));
    // nettax is filled for codes that carry a tax on top. Neither "19" nor the unknown "XX" does,
    // so it has to be empty after these calls.
    QVERIFY(d.hq->nettax.isEmpty());
}

void test_hq::invoice_totals_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("amounts");
    QTest::addColumn<QString>("taxes");
    QTest::addColumn<QString>("rate_slots");
    QTest::addColumn<QString>("total");

    // The tax is contained in the price: 10.00 x 19 / 119 = 1.5966, so 1.60 per line and 3.20
    // together. On the sum it is 20.00 x 19 / 119 = 3.1933, so 3.19. The cent too much is taken
    // from the first line, which ends at 1.59.
    QTest::newRow("two lines at 19 %: the first takes the correction")
        << "1*10.00@19,1*10.00@19" << "10.00,10.00" << "1.59,1.60" << "19:20.00:3.19" << "20.00";
    // At 7 % each 0.10 gives 0.0065, so 0.01 and 0.03 over three lines, but 0.30 gives only
    // 0.0196, so 0.02. The first 7 % line falls to 0.00 and, separately, the first 19 % line to
    // 1.59. A correction on a line of another rate would leave both slots wrong.
    QTest::newRow("7 % and 19 %: each slot corrected on one line of its rate")
        << "1*0.10@7,1*10.00@19,1*0.10@7,1*10.00@19,1*0.10@7" << "0.10,10.00,0.10,10.00,0.10"
        << "0.00,1.59,0.01,1.60,0.01" << "7:0.30:0.02,19:20.00:3.19" << "20.30";
    // The discount comes off the whole line: 2 x 10.00 less 10 % is 18.00, with 18.00 x 19 / 119 =
    // 2.87 of tax. The slots stand in order of rate, so 7 % comes first although its line is the
    // second.
    QTest::newRow("discount and quantity") << "2*10.00-10%@19,3*0.99@7" << "18.00,2.97" << "2.87,0.19"
                                           << "7:2.97:0.19,19:18.00:2.87" << "20.97";
    // The prices are chosen so that each tax is exact, such as 11.90 x 19 / 119 = 1.90. The lines
    // keep their own order while the four slots are sorted by rate.
    QTest::newRow("four rates sorted, no correction") << "1*11.90@19,1*10.70@7,1*10.50@5,1*11.20@12"
                                                      << "11.90,10.70,10.50,11.20" << "1.90,0.70,0.50,1.20"
                                                      << "5:10.50:0.50,7:10.70:0.70,12:11.20:1.20,19:11.90:1.90" << "44.30";
    QTest::newRow("head without lines") << "" << "" << "" << "" << "0.00";
}

void test_hq::invoice_totals()
{
    QFETCH(QString, layout);
    QFETCH(QString, amounts);
    QFETCH(QString, taxes);
    QFETCH(QString, rate_slots);
    QFETCH(QString, total);
    desk d;
    // The head starts with a total and a payment of 50.00 that don't fit any of the layouts, so
    // matching figures afterwards must come from the calculation. For the head without lines both
    // have to fall to 0.00.
    invoice_desk(d, layout, {{QStringLiteral("amount"), dec("50.00")}, {QStringLiteral("jpamount1"), dec("50.00")}});
    // On the stored journal the return value is 0 whatever the total; the results are in the
    // cursors. A refused invoice returns 0 as well, so last_error() is what tells the two apart.
    QCOMPARE(num(d.hq->invoicetotal(QStringLiteral("s_journal"))), QStringLiteral("0"));
    QVERIFY(d.hq->last_error().isEmpty());
    db::cursor& head = d.c("s_jhead");
    QCOMPARE(line_values(d.c("s_journal"), "amount", d.key(R1)), amounts);
    QCOMPARE(line_values(d.c("s_journal"), "etaxa", d.key(R1)), taxes);
    QCOMPARE(slot_values(head), rate_slots);
    QCOMPARE(head.get(QStringLiteral("amount")).number().rescale(2).to_qstring(), total);
    QCOMPARE(head.get(QStringLiteral("eamount")).number().rescale(2).to_qstring(), total);
    // payment line 1 moves with the total
    QCOMPARE(head.get(QStringLiteral("jpamount1")).number().rescale(2).to_qstring(), total);

    // a second run over the saved result writes nothing
    d.save();
    d.on_head();
    QVERIFY(head.seek(d.key(R1) + QStringLiteral("   1")));
    d.hq->invoicetotal(QStringLiteral("s_journal"));
    // The cent corrections must come out the same on the second run. If they were added to the
    // corrected values again, the lines would drift with each save and the buffer wouldn't be
    // clean.
    QVERIFY(!d.pending());
}

void test_hq::more_rates_than_slots_are_refused()
{
    {
        // four rates and a payment line: computed as usual
        desk d;
        // Four rates fill all four slots. The taxes of 10.00 are 0.48, 0.65, 1.07 and 1.60 for 5,
        // 7, 12 and 19 %.
        invoice_desk(d, QStringLiteral("1*10.00@19,1*10.00@7,1*10.00@5,1*10.00@12"));
        // A payment has type "P" and no VAT code. It must not take a slot for a rate of 0, or an
        // invoice with four rates would be refused as soon as it is paid.
        d.h.journal_line(R1, 1, QStringLiteral("CASH"), arrival1, 1, dec("-40.00"), QStringLiteral("  "), decimal(),
                         {{QStringLiteral("jtype"), QStringLiteral("P")}});
        d.hq->invoicetotal(QStringLiteral("s_journal"));
        QVERIFY(d.hq->last_error().isEmpty());
        QCOMPARE(slot_values(d.c("s_jhead")), QStringLiteral("5:10.00:0.48,7:10.00:0.65,12:10.00:1.07,19:10.00:1.60"));
    }
    desk d;
    invoice_desk(d, QStringLiteral("1*10.00@19,1*10.00@7,1*10.00@5,1*10.00@12,1*10.00@10"));
    QCOMPARE(num(d.hq->invoicetotal(QStringLiteral("s_journal"))), QStringLiteral("0"));
    QVERIFY(d.hq->last_error().contains(QLatin1String("5 different VAT rates")));
    // The refusal has to come before anything is written or be undone completely: neither the
    // lines nor the head may hold half of a calculation.
    QVERIFY(!d.pending());
    // The message also goes to the log in the desk's own house directory, with the name of the
    // routine that failed.
    QFile log(QDir(d.h.root()).filePath(QStringLiteral("LOG/nelverror.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Program with error: f_hq.invoicetotal"));
}

void test_hq::conversion_rounding_to_the_cent()
{
    desk d;
    reserve(d);
    vat_codes(d);
    // The code consists of two currency names of four characters each, from and to, and the
    // control text holds the factor: 1 CHF is 0.3 EUR here.
    d.h.code(QStringLiteral("exchange"), QStringLiteral("CHF EUR "), QStringLiteral(" 0.3"));
    d.h.journal_head(R1, 1, {{QStringLiteral("currency"), QStringLiteral("CHF ")}});
    for (int k = 0; k < 3; ++k)
        d.h.journal_line(R1, 1, QStringLiteral("A%1").arg(k), arrival1, 1, dec("0.05"), QStringLiteral("19"), dec("19"));
    d.open();
    d.on_head();
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + QStringLiteral("   1")));
    d.hq->invoicetotal(QStringLiteral("s_journal"));
    // each line 0.015 EUR -> 0.02, the head 0.045 -> 0.05: the first line carries -0.01, and
    // the slot's VAT of 0.05 (0.01) lands on it as well
    QCOMPARE(line_values(d.c("s_journal"), "eamount", d.key(R1)), QStringLiteral("0.02,0.02,0.02"));
    QCOMPARE(line_values(d.c("s_journal"), "eround", d.key(R1)), QStringLiteral("-0.01,0.00,0.00"));
    // On its own each line would have 0.02 x 19 / 119 = 0.0032 of tax, which rounds to 0.00. The
    // slot needs 0.01, so the whole cent is a correction.
    QCOMPARE(line_values(d.c("s_journal"), "etaxa", d.key(R1)), QStringLiteral("0.01,0.00,0.00"));
    db::cursor& head = d.c("s_jhead");
    QCOMPARE(head.get(QStringLiteral("eamount")).number().rescale(2).to_qstring(), QStringLiteral("0.05"));
    QCOMPARE(head.get(QStringLiteral("ecurrency")).text(), QStringLiteral("EUR "));
    // 0.15 is the gross in francs, 3 x 0.05, while the 0.01 is in euros. The two figures of a slot
    // are in different currencies as soon as the invoice isn't in the house's own.
    QCOMPARE(slot_values(head), QStringLiteral("19:0.15:0.01"));
}

namespace {

// The billing grid's rows of head 1, as the billing page fills them.
db::cursor& fill_grid(desk& d)
{
    // The grid is a work cursor without a table behind it, so it has to be created in the desk's
    // session before invoicetotal() can be called with its name.
    db::session& s = d.h.session();
    db::cursor& grid = s.create_work(QStringLiteral("w_journal"), QStringLiteral("w_journal"));
    db::cursor& j = d.c("s_journal");
    for (bool ok = j.go_top(); ok && !j.eof(); ok = j.skip()) {
        grid.append();
        // Copies every journal field by name, so the grid must have all of them in addition to its
        // own squantity, jrecno and sorder.
        for (int i = 0; i < j.field_count(); ++i)
            grid.replace(j.def().field(i).name, j.get(i));
        // squantity is the quantity chosen for the invoice and starts as the full quantity, so
        // nothing is held back until a test lowers it. jrecno ties the grid row to its journal
        // record.
        grid.replace(QStringLiteral("squantity"), j.get(QStringLiteral("jquantity")));
        grid.replace(QStringLiteral("jrecno"), decimal(j.recno()));
        grid.replace(QStringLiteral("sorder"), QStringLiteral("1"));
    }
    // Callers count on the first row being current: they replace fields or skip to the second row
    // straight after the call.
    grid.go_top();
    return grid;
}

}  // namespace

void test_hq::billing_grid_gives_the_same_cents()
{
    // The lines come to 0.10 + 20.00 + 0.10 + 9.50 + 0.30 = 30.00. Both rates need cent
    // corrections and several lines of each rate are mixed, so a grid that chose another line for
    // the correction would show up.
    const QString layout = QStringLiteral("1*0.10@7,2*10.00@19,1*0.10@7,1*10.00-5%@19,3*0.10@7");
    desk table, grid_desk;
    invoice_desk(table, layout);
    invoice_desk(grid_desk, layout);
    table.hq->invoicetotal(QStringLiteral("s_journal"));
    db::cursor& grid = fill_grid(grid_desk);
    // one unit of the second line chosen for another invoice
    QVERIFY(grid.skip());
    grid.replace(QStringLiteral("squantity"), decimal(1));
    // In contrast to the stored journal, the grid call returns the total of the chosen quantities.
    // The amounts in the rows still cover the full quantity, as the comparison below shows.
    const decimal shown = grid_desk.hq->invoicetotal(QStringLiteral("w_journal"));
    QCOMPARE(shown.rescale(2).to_qstring(), QStringLiteral("20.00"));  // 30.00 less the 10.00 not chosen
    // Both the grid rows and the journal records behind them must match the desk that worked on
    // the journal directly, down to the line that carries each correction.
    for (const char* f : {"amount", "eamount", "etaxa", "eround"}) {
        QCOMPARE(line_values(grid, f, grid_desk.key(R1)), line_values(table.c("s_journal"), f, table.key(R1)));
        QCOMPARE(line_values(grid_desk.c("s_journal"), f, grid_desk.key(R1)), line_values(table.c("s_journal"), f, table.key(R1)));
    }
    QCOMPARE(grid_desk.c("s_jhead").get(QStringLiteral("amount")).number(), table.c("s_jhead").get(QStringLiteral("amount")).number());
    // outside edit mode only the result is computed
    grid_desk.edit = false;
    // line_values() has left the grid at its end, so it must go back to the first row before the
    // quantity is replaced.
    grid.go_top();
    grid.replace(QStringLiteral("jquantity"), decimal(5));
    // The first row now has quantity 5, which would make its amount 0.50. The amount stays at 0.10
    // because nothing is written in browse mode, and the result stays at 20.00 because squantity
    // is unchanged.
    QCOMPARE(grid_desk.hq->invoicetotal(QStringLiteral("w_journal")).rescale(2).to_qstring(), QStringLiteral("20.00"));
    QCOMPARE(grid.get(QStringLiteral("amount")).number().rescale(2).to_qstring(), QStringLiteral("0.10"));
}

void test_hq::net_tax_lines_data()
{
    QTest::addColumn<QString>("per_date");
    // A tax line is written as day:amount, with "-" for a line without a benefit date.
    QTest::addColumn<QString>("tax_lines");  // day:amount of the net-tax lines
    // 5 % on top of 100.00 is 5.00 for the 10th, and of 50.00 is 2.50 for the 11th. Without the
    // split by date a single line holds 7.50.
    QTest::newRow("one line per benefit date") << "Y" << "10:5.00,11:2.50";
    QTest::newRow("one line for the invoice") << " " << "-:7.50";
}

void test_hq::net_tax_lines()
{
    QFETCH(QString, per_date);
    QFETCH(QString, tax_lines);
    desk d;
    reserve(d);
    vat_codes(d);
    // VAT 7 % plus a city tax of 5 % on top, article CITYTAX
    QString control = QStringLiteral("0700").leftJustified(10) + QStringLiteral("CITYTAX ") + QStringLiteral("  ")
                      + QStringLiteral("05000") + u' ';
    // The layout is fixed by position: the VAT rate from 1, the article of the tax in 11 to 18,
    // its percentage from 21 in thousandths ("05000" is 5 %), and in 51 the "Y" for one line per
    // date. Padding to 50 puts per_date in the right place.
    control = control.leftJustified(50) + per_date;
    d.h.code(QStringLiteral("vat"), QStringLiteral("N1"), control);
    d.h.article(QStringLiteral("CITYTAX"), {{QStringLiteral("vat"), QStringLiteral("XX")}, {QStringLiteral("artd2"), QStringLiteral("Taxe")},
                                            {QStringLiteral("lang2"), QStringLiteral("F ")}});
    d.h.journal_head(R1, 1, {{QStringLiteral("currency"), QStringLiteral("EUR")}});
    d.h.journal_line(R1, 1, QStringLiteral("ROOM"), arrival1, 1, dec("100.00"), QStringLiteral("N1"), dec("7"));
    d.h.journal_line(R1, 1, QStringLiteral("ROOM"), arrival1.add_days(1), 1, dec("50.00"), QStringLiteral("N1"), dec("7"));
    d.open();
    d.on_head();
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + QStringLiteral("   1")));
    // The language is chosen before the calculation, because the text is copied into the tax line
    // when that line is made. "F " matches lang2 of the article, so the line gets "Taxe".
    d.hq->language = QStringLiteral("F ");
    d.hq->invoicetotal(QStringLiteral("s_journal"));
    QStringList texts;
    // Goes through the journal and keeps only the lines the engine made, those with jbuilder "2".
    // It also collects their texts in the list outside, for the check on the language.
    auto taxes = [&] {
        QStringList out;
        db::cursor& j = d.c("s_journal");
        for (bool ok = j.go_top(); ok && !j.eof(); ok = j.skip())
            if (j.get(QStringLiteral("jbuilder")).text() == u"2") {
                const date day = j.get(QStringLiteral("jben_date")).as_date();
                out << (day.empty() ? QStringLiteral("-") : QString::number(day.to_qdate().day())) + u':'
                           + j.get(QStringLiteral("amount")).number().rescale(2).to_qstring();
                texts << j.get(QStringLiteral("artd1")).text().trimmed();
            }
        return out.join(u',');
    };
    QCOMPARE(taxes(), tax_lines);
    // The size is checked first, since with no tax lines at all the comparison of the two counts
    // would hold as 0 = 0.
    QVERIFY(texts.size() > 0 && texts.count(QStringLiteral("Taxe")) == texts.size());
    // the tax is on top: it is in the head's total
    QCOMPARE(d.c("s_jhead").get(QStringLiteral("amount")).number().rescale(2).to_qstring(), QStringLiteral("157.50"));
    d.save();
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + QStringLiteral("   1")));
    d.hq->invoicetotal(QStringLiteral("s_journal"));
    // The tax lines saved before must be found again and kept. A run that added new ones or
    // rewrote them would leave something pending, and the guest would be charged twice.
    QVERIFY(!d.pending());

    // base lines gone: the tax lines fall to 0 and are removed
    db::cursor& j = d.c("s_journal");
    // Only the room lines are set to 0. The tax lines still hold their old amounts, so it is
    // invoicetotal() that must notice that their base is gone.
    for (bool ok = j.go_top(); ok && !j.eof(); ok = j.skip())
        if (j.get(QStringLiteral("jbuilder")).text() != u"2")
            j.replace(QStringLiteral("jquantity"), decimal(0));
    d.hq->invoicetotal(QStringLiteral("s_journal"));
    QCOMPARE(taxes(), QString());
    QCOMPARE(d.c("s_jhead").get(QStringLiteral("amount")).number().rescale(2).to_qstring(), QStringLiteral("0.00"));
}

void test_hq::net_tax_on_the_billing_grid()
{
    desk d;
    reserve(d);
    vat_codes(d);
    // The same layout as in the previous test: "CITYTAX   05000 " fills 11 to 26, padding it to 40
    // brings the whole to 50 characters, and the "Y" lands in position 51.
    d.h.code(QStringLiteral("vat"), QStringLiteral("N1"),
             QStringLiteral("0700").leftJustified(10) + QStringLiteral("CITYTAX   05000 ").leftJustified(40) + QStringLiteral("Y"));
    d.h.article(QStringLiteral("CITYTAX"), {{QStringLiteral("vat"), QStringLiteral("07")}});
    d.h.journal_head(R1, 1, {{QStringLiteral("currency"), QStringLiteral("EUR")}});
    d.h.journal_line(R1, 1, QStringLiteral("ROOM"), arrival1, 2, dec("100.00"), QStringLiteral("N1"), dec("7"));
    d.open();
    d.on_head();
    QVERIFY(d.c("s_jhead").seek(d.key(R1) + QStringLiteral("   1")));
    db::cursor& grid = fill_grid(d);
    // half of the room chosen: the tax follows the chosen quantity
    grid.replace(QStringLiteral("squantity"), decimal(1));
    // One of two units at 100.00 is chosen, and 5 % of that is 5.00, so the result is 105.00. Had
    // the tax followed the full quantity, it would be 10.00.
    QCOMPARE(d.hq->invoicetotal(QStringLiteral("w_journal")).rescale(2).to_qstring(), QStringLiteral("105.00"));
    QStringList rows;
    for (bool ok = grid.go_top(); ok && !grid.eof(); ok = grid.skip())
        rows << QStringLiteral("%1:%2:%3:%4").arg(grid.get(QStringLiteral("article")).text().trimmed(),
                                                  grid.get(QStringLiteral("amount")).number().rescale(2).to_qstring(),
                                                  grid.get(QStringLiteral("sorder")).text(),
                                                  grid.get(QStringLiteral("jrecno")).number() < decimal(0) ? QStringLiteral("new") : QStringLiteral("stored"));
    // The room keeps its full amount of 200.00 next to a tax for the chosen half. A negative
    // jrecno marks a grid row whose journal record hasn't been saved yet.
    QCOMPARE(rows.join(u','), QStringLiteral("ROOM:200.00:1:stored,CITYTAX:5.00:1:new"));
    // the journal holds the same tax line, in the buffer
    db::cursor& j = d.c("s_journal");
    // The parts of the key are the reservation, the head number, a blank, the benefit date, the
    // "2" of an engine-made line and the article in eight places. An exact seek is needed so that
    // no similar line is accepted.
    QVERIFY(j.seek(d.key(R1) + QStringLiteral("   1 ") + QStringLiteral("20300610") + QStringLiteral("2CITYTAX "), db::seek_mode::exact));
    QVERIFY(j.is_added());
    // The tax line takes its own VAT from the article, which has code "07", so the rate is 7.
    QCOMPARE(j.get(QStringLiteral("jtax")).number(), dec("7"));
}

// The VAT codes are kept between calls: a change another desk saves, and one in this desk's
// buffer, count in the next call.
void test_hq::vat_codes_follow_their_changes()
{
    desk d;
    reserve(d);
    vat_codes(d);
    // The text stops after the percentage, so position 51 is missing and one tax line covers the
    // invoice. Only the percentage varies in this test.
    auto net_tax = [](const char* percent) {
        return QStringLiteral("0700").leftJustified(10) + QStringLiteral("CITYTAX   %1 ").arg(QLatin1String(percent));
    };
    d.h.code(QStringLiteral("vat"), QStringLiteral("N1"), net_tax("05000"));
    d.h.article(QStringLiteral("CITYTAX"), {{QStringLiteral("vat"), QStringLiteral("07")}});
    d.h.journal_head(R1, 1, {{QStringLiteral("currency"), QStringLiteral("EUR")}});
    d.h.journal_line(R1, 1, QStringLiteral("ROOM"), arrival1, 1, dec("100.00"), QStringLiteral("N1"), dec("7"));
    d.open();
    d.on_head();
    db::cursor& head = d.c("s_jhead");
    QVERIFY(head.seek(d.key(R1) + QStringLiteral("   1")));
    // Calculates and then reads the total from the same head record, so it may be called
    // repeatedly without a new seek as long as nothing moves s_jhead.
    auto total = [&] {
        d.hq->invoicetotal(QStringLiteral("s_journal"));
        return head.get(QStringLiteral("amount")).number().rescale(2).to_qstring();
    };
    QCOMPARE(num(d.hq->getjtax(arrival1, QStringLiteral("07"))), QStringLiteral("7"));
    QCOMPARE(total(), QStringLiteral("105.00"));
    // The second call works with codes that are already kept and has to give the same total; it is
    // the reference for the changes that follow.
    QCOMPARE(total(), QStringLiteral("105.00"));

    // Looks for the code by walking through the rows and compares field and code without trailing
    // blanks. It returns false when there is no such row, so the QVERIFY around each call shows
    // that something was really changed.
    auto set_control = [](db::cursor& c, const QString& code, const QString& control) {
        for (bool ok = c.go_top(); ok && !c.eof(); ok = c.skip())
            if (c.text(QStringLiteral("field")).trimmed() == u"vat" && c.text(QStringLiteral("code")).trimmed() == code) {
                c.replace(QStringLiteral("control"), control);
                return true;
            }
        return false;
    };
    {
        // A second session on the same house plays the other desk. Its change goes to the table by
        // save(), and this desk isn't told about it in any way.
        db::session other(d.h.session().inst_ptr());
        db::cursor& c = other.open(QStringLiteral("c_code"));
        QVERIFY(set_control(c, QStringLiteral("07"), QStringLiteral("0800")));
        QVERIFY(set_control(c, QStringLiteral("N1"), net_tax("10000")));
        other.save({&c});
    }
    // Both kinds of code must be fresh: the plain rate goes from 7 to 8, and the tax on top goes
    // from 5 % to 10 %, which gives 100.00 + 10.00.
    QCOMPARE(num(d.hq->getjtax(arrival1, QStringLiteral("07"))), QStringLiteral("8"));
    QCOMPARE(total(), QStringLiteral("110.00"));

    // edited in this desk's configuration cursor, not saved yet
    QVERIFY(set_control(d.h.config().c_code(), QStringLiteral("07"), QStringLiteral("0900")));
    QCOMPARE(num(d.hq->getjtax(arrival1, QStringLiteral("07"))), QStringLiteral("9"));
    // Undoing the edit must count as a change too. The rate goes back to the saved 8, neither the
    // 9 from the buffer nor the original 7.
    d.h.config().c_code().revert_all();
    QCOMPARE(num(d.hq->getjtax(arrival1, QStringLiteral("07"))), QStringLiteral("8"));
}

void test_hq::article_text_by_language()
{
    desk d;
    d.h.article(QStringLiteral("BEER"), {{QStringLiteral("artd1"), QStringLiteral("Beer")}, {QStringLiteral("artd2"), QStringLiteral("Bier")},
                                         {QStringLiteral("artd3"), QStringLiteral("Bier 2")}, {QStringLiteral("artd4"), QStringLiteral("Pivo")}, {QStringLiteral("lang2"), QStringLiteral("D ")},
                                         {QStringLiteral("lang3"), QStringLiteral("D ")}, {QStringLiteral("lang4"), QStringLiteral("CZ")}});
    d.open();
    QVERIFY(d.c("s_article").seek(d.h.org() + d.h.firm() + QStringLiteral("BEER")));
    // Both the second and the third text are marked "D ", and the first match wins, so "Bier" and
    // not "Bier 2".
    QCOMPARE(d.hq->getartd(QStringLiteral("D "), QStringLiteral("s_article")).trimmed(), QStringLiteral("Bier"));
    QCOMPARE(d.hq->getartd(QStringLiteral("CZ"), QStringLiteral("s_article")).trimmed(), QStringLiteral("Pivo"));
    // No text is marked "E ", so the first text, which has no language field in this test, is
    // used.
    QCOMPARE(d.hq->getartd(QStringLiteral("E "), QStringLiteral("s_article")).trimmed(), QStringLiteral("Beer"));
}

// --- failures -----------------------------------------------------------------------------------

void test_hq::failed_call_leaves_the_edit_as_it_was()
{
    // The same failure is run attended and unattended. Only the name of the log differs; what is
    // undone must be the same.
    for (bool unattended : {false, true}) {
        desk d;
        reserve(d, {}, 2);
        d.h.path(R1, 1, arrival1, 2, 3);
        d.h.path(R1, 2, arrival1, 2, 4);
        d.open();
        d.ctx->unattended = unattended;
        // The program name is set in both runs but appears only in the unattended log,
        // kovautoerror.txt. The attended run keeps writing to nelverror.txt.
        framework::g().run.g_exe = QStringLiteral("kovauto");
        d.on_head();
        // This unsaved entry is the measure of a proper undo: the engine's own changes must go
        // while what was typed before the call stays, so dropping the whole buffer would be wrong.
        d.c("s_reser").replace(QStringLiteral("match1"), QStringLiteral("typed by the user"));
        d.on_path(2);
        // the second call fails on the first path, after the first has derived its rows
        QVERIFY(!d.hq->allpath(QStringLiteral("THIS.resdcreate()"), QStringLiteral("THIS.nosuchstep()")));
        QVERIFY(!d.hq->last_error().isEmpty());
        QCOMPARE(d.days_of(1), QString());
        QCOMPARE(num(d.head_num("number")), QStringLiteral("0"));
        QCOMPARE(d.head_text("match1").trimmed(), QStringLiteral("typed by the user"));
        // The failure happened on path 1, but the pointer must be back on path 2, where it stood
        // before the call.
        QCOMPARE(num(d.path_num("position")), QStringLiteral("2"));
        const QString file = unattended ? QStringLiteral("LOG/kovautoerror.txt") : QStringLiteral("LOG/nelverror.txt");
        QVERIFY2(QFile::exists(QDir(d.h.root()).filePath(file)), qPrintable(file));
        // the next call runs as usual
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.resdcreate()")));
        // Two paths on the same nights with 3 and 4 guests give 7, so nothing of the failed call
        // stands in the way of the next one.
        QCOMPARE(num(d.head_num("number")), QStringLiteral("7"));
    }
}

void test_hq::house_rules_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("fields");  // prepchild4, prep2less1, childdisc
    // Three characters in the order of the fields: prepayment without child 4, second prepayment
    // less the first, and the letter for the child discount.
    QTest::addColumn<QString>("rules");
    QTest::newRow("other organisation") << "001" << "   " << "NNS";
    QTest::newRow("OXB by default") << "OXB" << "   " << "YYG";
    QTest::newRow("JVK by default") << "JVK" << "   " << "NNC";
    // A blank field means that the default of the organisation applies, while a filled one wins
    // over it. The house must therefore write "N" to turn a rule off that its organisation has on.
    QTest::newRow("OXB house that chose otherwise") << "OXB" << "NNS" << "NNS";
    // Rules can be chosen one by one: the blank in the middle falls back to this organisation's
    // "N", while the "Y" and the "C" are the house's own.
    QTest::newRow("any house may choose a rule") << "001" << "Y C" << "YNC";
}

void test_hq::house_rules()
{
    QFETCH(QString, org);
    QFETCH(QString, fields);
    QFETCH(QString, rules);
    house_fixture h(org);
    h.house({{QStringLiteral("prepchild4"), fields.mid(0, 1)}, {QStringLiteral("prep2less1"), fields.mid(1, 1)},
             {QStringLiteral("childdisc"), fields.mid(2, 1)}});
    h.open_cursors();
    const auto r = engines::common::house_rules::of(h.session().at(QStringLiteral("s_firm")));
    QCOMPARE(QString(r.prepay_without_child4 ? u'Y' : u'N') + (r.prepay2_less_prepay1 ? u'Y' : u'N') + r.child_discount, rules);
}

void test_hq::blank_type_is_never_listed()
{
    // The padding matters: the list is followed by blanks, so a plain text search for the blank
    // type "  " would find it there and treat it as listed.
    const QString control = QStringLiteral("01,05").leftJustified(60);
    QVERIFY(engines::common::code_control::lists(control, QStringLiteral("05")));
    QVERIFY(!engines::common::code_control::lists(control, QStringLiteral("02")));
    QVERIFY(!engines::common::code_control::lists(control, QStringLiteral("  ")));
}

// Writing positions of a control text keeps what stands before and after them: the sale days
// of a price code (101-106) are written into a 254-character text whose later positions other
// settings hold.
void test_hq::control_positions_written_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("expected");
    const QString head = QString(100, u'a');
    // The two letters fill only part of the six positions. The rest must be blanked, or the old
    // "WTFS" would remain behind them, and "xyz" must still start at position 107.
    QTest::newRow("rest kept") << head + QStringLiteral("MTWTFS") + QStringLiteral("xyz") << QStringLiteral("SS")
                               << head + QStringLiteral("SS    xyz");
    // A control of two characters has no position 101 yet. It is first padded to 100 characters so
    // that the letters don't end up directly after "ab".
    QTest::newRow("short control padded") << QStringLiteral("ab") << QStringLiteral("MTW")
                                          << QStringLiteral("ab").leftJustified(100) + QStringLiteral("MTW   ");
    // Seven letters for six places: the last is cut, and the four dashes after position 106 stay
    // as they were.
    QTest::newRow("long letters cut") << head + QString(10, u'-') << QStringLiteral("MTWTFSS")
                                      << head + QStringLiteral("MTWTFS") + QString(4, u'-');
}

void test_hq::control_positions_written()
{
    QFETCH(QString, control);
    QFETCH(QString, letters);
    QFETCH(QString, expected);
    // Positions count from 1 and both ends are included, so 101 to 106 are six characters.
    const QString now = engines::common::code_control::with(control, 101, 106, letters);
    QCOMPARE(now, expected);
    QCOMPARE(engines::common::code_control::mid(now, 101, 106), xbase::padr(letters, 6));
}

// --- check-in state and spare beds ------------------------------------------------------------

void test_hq::check_in_state_data()
{
    QTest::addColumn<bool>("per_room");
    QTest::addColumn<QString>("path_typed");  // "-" = not typed in this edit
    // One character per room, so " 8" is two rooms with the states blank and "8", and an empty
    // string is a path without rooms.
    QTest::addColumn<QString>("rooms");       // stored states of the rooms
    QTest::addColumn<QString>("path_after");
    QTest::addColumn<QString>("rooms_after");
    QTest::newRow("per room off") << false << "1" << "  " << "1" << "  ";
    // A state typed on the path overrides each room, including the one that already stood at "8".
    QTest::newRow("path typed: every room follows") << true << "1" << " 8" << "1" << "11";
    // Without an entry on the path the rooms decide. A single room still blank makes the path
    // blank, although it was stored as "0" and the other room is in.
    QTest::newRow("one room still expected") << true << "-" << "1 " << " " << "1 ";
    QTest::newRow("all rooms checked in") << true << "-" << "11" << "1" << "11";
    // The rooms are in different states and none of them is blank, so they give no common state
    // and the stored "0" stays.
    QTest::newRow("checked in and out: path keeps") << true << "-" << "18" << "0" << "18";
    QTest::newRow("no rooms: path keeps") << true << "-" << "" << "0" << "";
}

void test_hq::check_in_state()
{
    QFETCH(bool, per_room);
    QFETCH(QString, path_typed);
    QFETCH(QString, rooms);
    QFETCH(QString, path_after);
    QFETCH(QString, rooms_after);
    // The switch is set before the desk is built, so it is in force for everything the desk does.
    framework::g().inst.g_checkinext = per_room ? QStringLiteral("Y") : QStringLiteral("N");
    desk d;
    reserve(d);
    d.h.path(R1, 1, arrival1, 2, 2, {{QStringLiteral("checkio"), QStringLiteral("0")}});
    for (int i = 0; i < rooms.size(); ++i)
        d.h.insert(QStringLiteral("s_reser_hq"), {{QStringLiteral("ident"), house_fixture::ident(R1)},
                                                  {QStringLiteral("position"), decimal(1)},
                                                  {QStringLiteral("room"), QStringLiteral("R%1").arg(i)},
                                                  {QStringLiteral("checkio"), QString(rooms[i])}});
    d.open();
    d.on_head();
    d.on_path(1);
    // The path is stored with "0", so a replace here is a change in the buffer, which is how an
    // entry made in this edit differs from a stored state. For "-" the field is left untouched.
    if (path_typed != u"-")
        d.c("s_reser_p").replace(QStringLiteral("checkio"), path_typed);
    d.hq->checkin();
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("checkio")).text(), path_after);
    QString states;
    db::cursor& hq = d.c("s_reser_hq");
    for (bool ok = hq.go_top(); ok && !hq.eof(); ok = hq.skip())
        states += hq.get(QStringLiteral("checkio")).text();
    QCOMPARE(states, rooms_after);
}

void test_hq::spare_beds_data()
{
    QTest::addColumn<bool>("rtex");
    QTest::addColumn<int>("booked");
    QTest::addColumn<QString>("room");
    // spare is what the path gets in total, whereas sprt11 is the share counted under type 11.
    QTest::addColumn<QString>("spare");
    QTest::addColumn<QString>("sprt11");
    // Room B1 has 4 beds and 5 are booked in it, so 1 is an extra bed. Its type is counted by
    // beds, so the same 1 also appears under type 11.
    QTest::newRow("one extra bed in a bed-counted type 11") << true << 5 << "B1" << "1" << "1";
    QTest::newRow("15 types off: only the path total") << false << 5 << "B1" << "1" << "0";
    // 3 booked in a room of 4 must give 0 and not -1, since a negative figure would raise the
    // capacity used in the daily rows.
    QTest::newRow("fewer beds than the room has") << true << 3 << "B1" << "0" << "0";
    // Room C1 also has 4 beds, so 6 booked make 2 extra. Its type is not counted by beds, so no
    // type gets a share.
    QTest::newRow("room-counted type") << true << 6 << "C1" << "2" << "0";
    // Without a room record the number of its beds is unknown, so none of the 9 is taken as extra.
    QTest::newRow("room missing from the room table") << true << 9 << "ZZ" << "0" << "0";
}

void test_hq::spare_beds()
{
    QFETCH(bool, rtex);
    QFETCH(int, booked);
    QFETCH(QString, room);
    QFETCH(QString, spare);
    QFETCH(QString, sprt11);
    framework::g().inst.g_rtex = rtex;
    desk d;
    reserve(d);
    // The ninth character of the control text, "B", marks a type as counted by beds. No such row
    // is written for the type of room C1.
    d.h.code(QStringLiteral("rtype"), QStringLiteral("B"), QStringLiteral("        B"));
    d.h.room(QStringLiteral("B1"), 4, 11);
    d.h.room(QStringLiteral("C1"), 4, 12);
    // sprt3 starts with a leftover 7 although no room of that type is booked. The check for 0
    // below shows that every share is calculated anew and not added to.
    d.h.path(R1, 1, arrival1, 2, booked, {{QStringLiteral("sprt3"), decimal(7)}});
    d.h.insert(QStringLiteral("s_reser_hq"), {{QStringLiteral("ident"), house_fixture::ident(R1)},
                                              {QStringLiteral("position"), decimal(1)},
                                              {QStringLiteral("room"), room},
                                              {QStringLiteral("beds"), decimal(booked)}});
    d.open();
    d.on_head();
    d.on_path(1);
    d.hq->sparebeds();
    QCOMPARE(num(d.path_num("sparebeds")), spare);
    QCOMPARE(num(d.path_num("sprt11")), sprt11);
    QCOMPARE(num(d.path_num("sprt3")), QStringLiteral("0"));
    // the daily rows leave the extra beds out of the capacity
    d.hq->resdcreate();
    // For 5 booked beds with 1 extra the daily row must hold 4, and for 6 with 2 extra also 4.
    // This needs sparebeds() to have run before resdcreate().
    db::cursor& days = d.c("s_reser_d");
    QVERIFY(days.go_top());
    QCOMPARE(num(days.get(QStringLiteral("beds")).number()), QString::number(booked - spare.toInt()));
}

// --- change log, colour, checks ------------------------------------------------------------------

void test_hq::change_history_lines()
{
    desk d;
    reserve(d, {{QStringLiteral("st_conf"), QStringLiteral("Y")}});
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), QString(), QStringLiteral("Half board"));
    d.open();
    // A fixed time makes the stamp at the start of the history line predictable; it is compared
    // with the clock below.
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 1), QTime(9, 30)));
    d.on_head();
    // a new path always adds a line
    db::cursor& p = d.c("s_reser_p");
    // The path is added to the cursor and not through the fixture, so that it is new in the
    // buffer: a path stored beforehand would count as unchanged.
    p.append();
    p.replace(QStringLiteral("org"), d.h.org());
    p.replace(QStringLiteral("firm"), d.h.firm());
    p.replace(QStringLiteral("ident"), house_fixture::ident(R1));
    p.replace(QStringLiteral("position"), decimal(1));
    p.replace(QStringLiteral("count"), decimal(1));
    p.replace(QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1, 14));
    p.replace(QStringLiteral("departure"), xbase::datetime::from_parts(arrival1.add_days(2), 10));
    p.replace(QStringLiteral("nights"), decimal(2));
    p.replace(QStringLiteral("number"), decimal(3));
    // The history shows whole beds, so 2.6 appears as 3 in the expected line. The line consists of
    // the type, the confirmation state, the path number, the stay, nights, guests, beds, name and
    // board.
    p.replace(QStringLiteral("beds"), dec("2.6"));
    p.replace(QStringLiteral("boardtype"), QStringLiteral("HP"));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.history()")));
    const QString expected = QStringLiteral("01Y  1 ") + framework::date_text(arrival1) + QStringLiteral(" - ")
                             + framework::date_text(arrival1.add_days(2)) + QStringLiteral(" =  2     3    3 ANNA HP Half board  ");
    const QString first = d.head_text("history");
    QVERIFY2(first.endsWith(expected + QStringLiteral("\r\n")), qPrintable(first));
    QVERIFY(first.startsWith(framework::datetime_text(os::clock::now_value())));
    // Once saved, the path is no longer new, so the next run has to find a real difference before
    // it may add a line.
    d.save();
    // nothing changed: no line
    d.on_head();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.history()")));
    QCOMPARE(d.head_text("history"), first);
    // another number of guests: the new line stands first
    d.on_path(1);
    // Guests go from 3 to 4 while the beds stay at 2.6, so only one figure in the new line
    // differs. The older text must follow unchanged after the line break.
    p.replace(QStringLiteral("number"), decimal(4));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.history()")));
    const QString second = d.head_text("history");
    QVERIFY(second.endsWith(QStringLiteral("\r\n") + first));
    QVERIFY(second.section(QStringLiteral("\r\n"), 0, 0).contains(QLatin1String(" =  2     4    3 ANNA")));
}

void test_hq::colour_data()
{
    // The first letter switches on the colours of the guest code, the second those of the
    // confirmation state.
    QTest::addColumn<QString>("house");     // colg colr
    QTest::addColumn<QString>("color");     // head colour before
    QTest::addColumn<QString>("stored");    // bg:fg before
    QTest::addColumn<QString>("guestcode");
    // Colour codes in the results: "98" takes the colours from the guest code, "99" from the state
    // of the type, "00" is a choice by hand, and a blank leaves the stored colours alone.
    QTest::addColumn<QString>("after");     // colour:bg:fg
    const QString state = QStringLiteral("st_conf colours");
    // A colour is red + 256 x green + 65536 x blue. Red gives 255 for the background, and blue
    // gives 255 x 65536 = 16711680 for the text.
    QTest::newRow("guest code colours") << "YN" << "  " << "0:0" << "VIP" << "98:255:16711680";
    QTest::newRow("chosen by hand stays") << "YY" << "00" << "0:0" << "VIP" << "00:0:0";
    // PLAIN exists but has no colours of its own. The head still keeps "98", so the state colours
    // are not used instead, even though the house has them switched on.
    QTest::newRow("98 without guest colours: no state colours") << "NY" << "98" << "0:0" << "PLAIN" << "98:0:0";
    // The guest code VIP has colours, but the house has that source switched off, so the green of
    // the state is used: 255 x 256 = 65280.
    QTest::newRow("state colour of the type") << "NY" << "  " << "0:0" << "VIP" << "99:65280:0";
    QTest::newRow("no guest code: state colour") << "YY" << "  " << "0:0" << "  " << "99:65280:0";
    // stored colours without a code are the booking's own, kept through every later save
    QTest::newRow("own colours, no code: kept") << "YY" << "  " << "10079487:0" << "VIP" << "  :10079487:0";
    // A background of 0 doesn't mean that no colour is set: one of the two values is enough to
    // make the colours the booking's own.
    QTest::newRow("own text colour only: kept") << "NY" << "  " << "0:255" << "  " << "  :0:255";
    QTest::newRow("99 follows the type over stored colours") << "NY" << "99" << "10079487:0" << "  " << "99:65280:0";
}

void test_hq::colour()
{
    QFETCH(QString, house);
    QFETCH(QString, color);
    QFETCH(QString, stored);
    QFETCH(QString, guestcode);
    QFETCH(QString, after);
    desk d({{QStringLiteral("colg"), house.left(1)}, {QStringLiteral("colr"), house.mid(1, 1)}});
    reserve(d, {{QStringLiteral("color"), color}, {QStringLiteral("st_conf"), QStringLiteral("N")},
                {QStringLiteral("bgcolor"), decimal(stored.section(u':', 0, 0).toInt())},
                {QStringLiteral("fgcolor"), decimal(stored.section(u':', 1, 1).toInt())}});
    // red background, blue foreground
    d.h.code(QStringLiteral("guestcode"), QStringLiteral("VIP"), QStringLiteral("  255000000000000255"));
    d.h.code(QStringLiteral("guestcode"), QStringLiteral("PLAIN"), QStringLiteral("  "));
    // green background for unconfirmed reservations of type 01
    d.h.code(QStringLiteral("st_conf01"), QStringLiteral("N"), QString(15, u' ') + QStringLiteral("000255000000000000"));
    d.open();
    d.on_head();
    d.hq->color(guestcode);
    QCOMPARE(QStringLiteral("%1:%2:%3").arg(d.head_text("color"), num(d.head_num("bgcolor")), num(d.head_num("fgcolor"))), after);
}

void test_hq::path_checks()
{
    desk d;
    reserve(d);
    // children may not outnumber the guests; beds must match the guests
    for (const char* rule : {"childlogic", "bfill2"})
        d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("pool"), QString()}, {QStringLiteral("form"), QStringLiteral("s_reser_p")},
                                               {QStringLiteral("field"), QString::fromLatin1(rule)}, {QStringLiteral("nulla"), QStringLiteral("N")},
                                               {QStringLiteral("range"), QStringLiteral("Y")}, {QStringLiteral("afrom"), QStringLiteral("Y")},
                                               {QStringLiteral("ato"), QStringLiteral("Y")}});
    // Breaks both rules at once: with four children among four guests no adult is left, and 3 beds
    // don't match 4 guests.
    d.h.path(R1, 1, arrival1, 2, 4, {{QStringLiteral("children1"), decimal(4)}, {QStringLiteral("st_hqbed"), QStringLiteral("1")},
                                     {QStringLiteral("beds"), decimal(3)}});
    // The form name is the one the rule rows are stored under, so it decides which rules the check
    // finds.
    d.open(QStringLiteral("s_reser_p"));
    d.on_head();
    d.on_path(1);
    nelv& n = d.h.config(QStringLiteral("s_reser_p"));
    n.clear_errors();
    d.hq->checkpath();
    // Each message ends in a line break, so counting the breaks counts the messages: one for each
    // rule. The text collects messages over several calls, which is why clear_errors() comes
    // before every check.
    QCOMPARE(n.errorm.count(QStringLiteral("\r\n")), 2);
    // the type's own pass runs the field rules only
    n.clear_errors();
    // The data still breaks both rules, so an empty result comes only from the other form name.
    d.ctx->set_form_name(QStringLiteral("s_reserp01"));
    d.hq->checkpath();
    QVERIFY(n.errorm.isEmpty());
    // five guests, four children, beds right: nothing to report
    d.ctx->set_form_name(QStringLiteral("s_reser_p"));
    d.c("s_reser_p").replace(QStringLiteral("number"), decimal(5));
    d.c("s_reser_p").replace(QStringLiteral("beds"), decimal(5));
    n.clear_errors();
    d.hq->checkpath();
    QVERIFY2(n.errorm.isEmpty(), qPrintable(n.errorm));
}

// --- stay history -------------------------------------------------------------------------------------

void test_hq::stay_history_rows_data()
{
    // Equal letters mean the same guest. "AGG" is guest A in guest_r and guest G in both guest_g
    // and guest_i.
    QTest::addColumn<QString>("roles");  // guest letters of guest_r, guest_g, guest_i
    // staytype has one place for each role in the order guest_r, guest_g, guest_i. A guest gets
    // one row, numbered after the first role held, with "Y" in every place that applies.
    QTest::addColumn<QString>("rows");   // type:guest:staytype of path 1
    QTest::newRow("one guest in every role") << "AAA" << "1:A:YYY";
    QTest::newRow("other invoice recipient") << "AAI" << "1:A:YY ,3:I:  Y";
    // Guest A is first and third, so the middle place stays blank and no row of type 3 is written;
    // G has a row of type 2 for the middle place alone.
    QTest::newRow("other customer") << "AGA" << "1:A:Y Y,2:G: Y ";
    QTest::newRow("customer pays") << "AGG" << "1:A:Y  ,2:G: YY";
    QTest::newRow("three guests") << "AGI" << "1:A:Y  ,2:G: Y ,3:I:  Y";
}

namespace {

QString history_rows(desk& d, int position)
{
    QStringList out;
    db::cursor& st = d.c("s_guest_st");
    for (bool ok = st.go_top(); ok && !st.eof(); ok = st.skip()) {
        if (st.get(QStringLiteral("position")).number() != decimal(position))
            continue;
        const QString guest = st.get(QStringLiteral("guest")).text().trimmed();
        // history_desk() makes each guest number from the character code of a letter, so turning
        // the number back into a character gives the letter used in the test rows.
        out << QStringLiteral("%1:%2:%3").arg(st.get(QStringLiteral("type")).text(), QString(QChar(guest.toInt())),
                                              st.get(QStringLiteral("staytype")).text());
    }
    return out.join(u',');
}

void history_desk(desk& d, const QString& roles, const QString& keep = QStringLiteral("Y"))
{
    auto g = [](QChar c) { return house_fixture::guest_no(c.unicode()); };
    reserve(d, {{QStringLiteral("guest_r"), g(roles[0])}, {QStringLiteral("guest_g"), g(roles[1])},
                {QStringLiteral("guest_i"), g(roles[2])}, {QStringLiteral("bvalue"), dec("420.50")}},
            2);
    // Position 41 of the type's control text says whether a stay history is kept. Type 01 takes
    // the caller's choice, type 02 has it off so that a test can switch over to it.
    d.h.code(QStringLiteral("regcode"), QStringLiteral("01"), QString(40, u' ') + keep);
    d.h.code(QStringLiteral("regcode"), QStringLiteral("02"), QString(40, u' ') + QStringLiteral("N"));
    // The two paths follow each other across the end of a month: four nights with 3 guests from 28
    // March, then two nights with 2 guests from 1 April.
    d.h.path(R1, 1, ymd(2030, 3, 28), 4, 3);
    d.h.path(R1, 2, ymd(2030, 4, 1), 2, 2);
    d.open();
    d.on_head();
}

}  // namespace

void test_hq::stay_history_rows()
{
    QFETCH(QString, roles);
    QFETCH(QString, rows);
    desk d;
    // Begins with one guest in all three roles, which gives a single row. After saving, the roles
    // change, so the engine must clear places in the existing row and add the others.
    history_desk(d, QStringLiteral("AAA"));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.write_guest_st()")));
    d.save();
    // the roles change: rows follow, folded roles are removed
    d.on_head();
    auto g = [](QChar c) { return house_fixture::guest_no(c.unicode()); };
    d.c("s_reser").replace(QStringLiteral("guest_r"), g(roles[0]));
    d.c("s_reser").replace(QStringLiteral("guest_g"), g(roles[1]));
    d.c("s_reser").replace(QStringLiteral("guest_i"), g(roles[2]));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.write_guest_st()")));
    QCOMPARE(history_rows(d, 1), rows);
    d.save();
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.write_guest_st()")));
    // The third run works on the saved result and must find nothing to change, so folded roles
    // aren't written and removed again each time.
    QVERIFY(!d.pending());
}

void test_hq::stay_history_switches()
{
    desk d;
    // The guest record has to be written before history_desk(), because that helper also opens the
    // desk.
    d.h.guest(house_fixture::guest_no('G'), QStringLiteral("  "), {{QStringLiteral("user10"), QStringLiteral("*nohistory")}});
    history_desk(d, QStringLiteral("AGA"));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.write_guest_st()")));
    QCOMPARE(history_rows(d, 1), QStringLiteral("1:A:Y Y"));  // no row for the customer
    QCOMPARE(history_rows(d, 2), QStringLiteral("1:A:Y Y"));
    db::cursor& st = d.c("s_guest_st");
    QVERIFY(st.go_top());
    // Month and year are those of the arrival, so path 1 counts for March although its guests
    // leave on 1 April.
    QCOMPARE(st.get(QStringLiteral("staymonth")).text(), QStringLiteral("03"));
    QCOMPARE(st.get(QStringLiteral("stayyear")).text(), QStringLiteral("2030"));
    // The total is guest nights: 4 nights x 3 guests = 12.
    QCOMPARE(num(st.get(QStringLiteral("total")).number()), QStringLiteral("12"));
    QCOMPARE(st.get(QStringLiteral("bvalue")).number(), dec("420.50"));
    d.save();
    // a type without history removes the rows; a reorganised head is left alone
    d.on_head();
    d.c("s_reser").replace(QStringLiteral("regcode"), QStringLiteral("02"));
    // Both changes are made together to show which is stronger: type 02 would remove the rows, but
    // the "X" for a reorganised head keeps the engine from touching them.
    d.c("s_reser").replace(QStringLiteral("st_reorg"), QStringLiteral("X"));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.write_guest_st()")));
    QCOMPARE(history_rows(d, 1), QStringLiteral("1:A:Y Y"));
    d.c("s_reser").replace(QStringLiteral("st_reorg"), QStringLiteral(" "));
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.write_guest_st()")));
    // With the mark gone, the type without history takes effect and the rows of both paths
    // disappear.
    QCOMPARE(history_rows(d, 1) + history_rows(d, 2), QString());
}

// --- payments ---------------------------------------------------------------------------------------

namespace {

void payment_types(desk& d)
{
    // ptype sorts the means of payment: "0" on both cash articles, "1" on the deposit and "2" on
    // the card. ROOM has none and must not be proposed as a payment.
    d.h.article(QStringLiteral("CARD"), {{QStringLiteral("ptype"), QStringLiteral("2")}, {QStringLiteral("account_j"), QStringLiteral("1200")}});
    d.h.article(QStringLiteral("CASH1"), {{QStringLiteral("ptype"), QStringLiteral("0")}, {QStringLiteral("account_j"), QStringLiteral("1000")}});
    d.h.article(QStringLiteral("CASH2"), {{QStringLiteral("ptype"), QStringLiteral("0")}, {QStringLiteral("account_j"), QStringLiteral("1001")}});
    d.h.article(QStringLiteral("DEPO"), {{QStringLiteral("ptype"), QStringLiteral("1")}, {QStringLiteral("account_j"), QStringLiteral("1700")}});
    d.h.article(QStringLiteral("ROOM"));
}

}  // namespace

void test_hq::payment_presets()
{
    struct run {
        const char* form;
        const char* guarantee;
        std::optional<QString> formpos;
        const char* expected;
    };
    // The two proposals are compared together, each padded to eight characters. The runs show the
    // first cash article as the default, no deposit on the cash form, the article of the guarantee
    // in place of cash, and the setting of the till before that of the guarantee.
    const run runs[] = {
        {"s_reser", "", std::nullopt, "CASH1   ,DEPO    "},
        {"s_cash", "", std::nullopt, "CASH1   ,        "},
        {"s_reser", "CC", std::nullopt, "CARD    ,DEPO    "},
        {"s_reser", "CC", QStringLiteral("P01"), "CASH2   ,DEPO    "},
    };
    for (const run& r : runs) {
        // The house's prepayment account 1700 is also the account of DEPO, which links the second
        // proposal to that article.
        desk d({{QStringLiteral("account_p"), QStringLiteral("1700")}});
        reserve(d, {{QStringLiteral("guarantee"), QString::fromLatin1(r.guarantee)}});
        payment_types(d);
        // The article proposed for a guarantee stands from position 22 of its control text.
        d.h.code(QStringLiteral("guarantee"), QStringLiteral("CC"), QString(21, u' ') + QStringLiteral("CARD"));
        // The code is made of the till, P01, and the payment type "0", and the control text names
        // the article to use there, CASH2 in place of the first cash article.
        d.h.code(QStringLiteral("jptype"), QStringLiteral("P01 0"), QStringLiteral("CASH2"));
        d.h.journal_head(R1, 1);
        d.open(QString::fromLatin1(r.form));
        d.ctx->formpos = r.formpos;
        d.on_head();
        QVERIFY(d.c("s_jhead").seek(d.key(R1) + QStringLiteral("   1")));
        d.hq->invoiceptype();
        QCOMPARE(d.c("s_jhead").get(QStringLiteral("jptype1")).text() + u',' + d.c("s_jhead").get(QStringLiteral("jptype2")).text(),
                 QString::fromLatin1(r.expected));
    }
}

void test_hq::prepayment_deduction()
{
    desk d({{QStringLiteral("account_p"), QStringLiteral("1700")}});
    reserve(d);
    payment_types(d);
    d.h.code(QStringLiteral("exchange"), QStringLiteral("CHF EUR "), QStringLiteral(" 0.5"));
    // an open head, a booked receipt in francs, and an open empty head with its own prepayment
    d.h.journal_head(R1, 1, {{QStringLiteral("jstate"), QStringLiteral("2")}, {QStringLiteral("currency"), QStringLiteral("CHF ")},
                             {QStringLiteral("amount"), dec("160")}, {QStringLiteral("jptype1"), QStringLiteral("DEPO")},
                             {QStringLiteral("jpamount1"), dec("160")}});
    d.h.journal_head(R1, 2, {{QStringLiteral("currency"), QStringLiteral("EUR ")}, {QStringLiteral("amount"), dec("200")},
                             {QStringLiteral("jptype1"), QStringLiteral("CASH1")}, {QStringLiteral("jptype2"), QStringLiteral("DEPO")},
                             {QStringLiteral("jpamount2"), dec("-80")}});
    d.h.journal_head(R1, 3, {{QStringLiteral("currency"), QStringLiteral("EUR ")}, {QStringLiteral("jptype2"), QStringLiteral("DEPO")},
                             {QStringLiteral("jpamount2"), dec("50")}});
    d.open();
    d.on_head();
    db::cursor& head = d.c("s_jhead");
    QVERIFY(head.seek(d.key(R1) + QStringLiteral("   2")));
    // The receipt of 160 CHF is worth 160 x 0.5 = 80 EUR, and the deduction is that with a minus
    // sign. Neither the -80 already standing on head 2 nor the 50 on the empty head 3 changes the
    // result; counting the former would bring it to 0.
    QCOMPARE(num(d.hq->invoicepinad(QStringLiteral("A"), QStringLiteral("2"))), QStringLiteral("-80"));
    // Head 2 has cash as its first payment and the deposit only as its second, and for the first
    // there is nothing to deduct.
    QCOMPARE(num(d.hq->invoicepinad(QStringLiteral("A"), QStringLiteral("1"))), QStringLiteral("0"));
    // The calculation has to read the other heads, so this checks that the pointer is back on head
    // 2 afterwards.
    QCOMPARE(num(head.get(QStringLiteral("jnumber")).number()), QStringLiteral("2"));
}

void test_hq::balancing_positions_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("booked_head");  // state of head 1
    QTest::addColumn<QString>("positions");    // quantity:price:amount
    // The balancing position repeats the price with the quantity reversed, -1 x 30.00, so that the
    // two cancel out.
    QTest::newRow("Y, charged on a booked invoice") << "Y" << "2" << "-1:30.00:-30.00";
    // Flag "Y" needs a charge that is already on a booked invoice. While the line is open nothing
    // is proposed.
    QTest::newRow("Y, all lines open") << "Y" << " " << "";
    // Flag "Z" doesn't wait for a booked invoice, so the open line is balanced straight away.
    QTest::newRow("Z, open invoice only") << "Z" << " " << "-1:30.00:-30.00";
}

void test_hq::balancing_positions()
{
    QFETCH(QString, flag);
    QFETCH(QString, booked_head);
    QFETCH(QString, positions);
    desk d;
    reserve(d);
    d.h.article(QStringLiteral("KEY"), {{QStringLiteral("balance"), flag}});
    // This article has no balance flag. Its line of 80.00 is in the same state as the other one
    // and must not appear in any of the results.
    d.h.article(QStringLiteral("ROOM"));
    d.h.journal_head(R1, 1, {{QStringLiteral("jstate"), booked_head}});
    d.h.journal_line(R1, 1, QStringLiteral("KEY"), arrival1, 1, dec("30.00"), QStringLiteral("19"), dec("19"),
                     {{QStringLiteral("amount"), dec("30.00")}, {QStringLiteral("jstate"), booked_head}});
    d.h.journal_line(R1, 1, QStringLiteral("ROOM"), arrival1, 1, dec("80.00"), QStringLiteral("19"), dec("19"),
                     {{QStringLiteral("amount"), dec("80.00")}, {QStringLiteral("jstate"), booked_head}});
    d.open();
    d.on_head();
    // invoicebalance() puts its proposals into this work cursor, so it has to exist before the
    // call. It starts empty, and the loop below reads just what the engine added.
    db::cursor& wanted = d.h.session().create_work(QStringLiteral("w_invoice"), QStringLiteral("w_invoice"));
    d.hq->invoicebalance();
    QStringList out;
    for (bool ok = wanted.go_top(); ok && !wanted.eof(); ok = wanted.skip())
        out << QStringLiteral("%1:%2:%3").arg(num(wanted.get(QStringLiteral("jquantity")).number()),
                                              wanted.get(QStringLiteral("pricea")).number().rescale(2).to_qstring(),
                                              wanted.get(QStringLiteral("amount")).number().rescale(2).to_qstring());
    QCOMPARE(out.join(u','), positions);
}

// The guiless main creates a core application only, so the tests run without a display. The moc
// file has to be included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(test_hq)
#include "test_hq.moc"
