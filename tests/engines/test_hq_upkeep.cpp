// Reservation engine upkeep: board rows and their meal plan, meal-bound attraction events
// and time slots, term dates with their reminder rows, prepayments, the cancellation-fee
// and default price records and the fitting of a stay to a package.
#include <functional>
#include <random>

#include <QtTest>

#include "engine_desk.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/popup013_2.h"
#include "framework/globals.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

// The path number as it stands in the index keys: three characters, right-aligned. Appended to the
// reservation's key it narrows a seek to the first path; the second path's keys go on with two
// blanks and a 2 instead.
const QString P1 = QStringLiteral("  1");

// A board type's control text: slot kinds (positions 1-6), the main meal types LOD BRK
// SNK LUN TEA DIN, special meal 1 as V1..V6, and the departure extension at 120.
QString board_control(const QString& kinds, QChar extension = u' ')
{
    // The three parts fill fixed columns: the kinds 1 to 6, six main meal types of three
    // characters at 7 to 24, six special types at 25 to 42. Slot 6 therefore pairs DIN with V6.
    // With kinds " 1   1" only slots 2 and 6, breakfast and dinner, are in use. padr keeps the
    // columns in place when a test passes fewer than six kinds.
    QString c = xbase::padr(kinds, 6) + QStringLiteral("LODBRKSNKLUNTEADIN") + QStringLiteral("V1 V2 V3 V4 V5 V6 ");
    return xbase::padr(c, 119) + extension;
}

// Base of the board tests. The constructor only seeds the reservation and its path; codes, rooms,
// articles and attractions are added through `h` before start(), which opens the engine and makes
// the reservation and path 1 current. After that a test changes the current records, makes the
// path current again and calls the engine through `hq`.
struct board_desk : desk {
    // R1 keeping board rows, one path of `nights` from arrival1 for `guests`, board "HP".
    board_desk(int nights, long long guests, const fixtures::row& path = {}, const fixtures::row& head = {})
    {
        // The extra fields are appended to the defaults. No caller here passes boardstore or
        // boardtype a second time, so nothing rests on which of two equal field names would count.
        fixtures::row r{{QStringLiteral("boardstore"), QStringLiteral("Y")}};
        r.insert(r.end(), head.begin(), head.end());
        reserve(*this, r);
        fixtures::row p{{QStringLiteral("boardtype"), QStringLiteral("HP")}};
        p.insert(p.end(), path.begin(), path.end());
        h.path(R1, 1, arrival1, nights, guests, p);
    }
    void start()
    {
        open();
        on_head();
        on_path(1);
    }
    // The order matters: boardrecords() makes and removes the rows, boardcreate() only fills in
    // the rows it finds. Run the other way round, a new stay would get rows without meals. The
    // result is that of boardcreate() alone.
    bool build(const QString& mode = QStringLiteral("X"))
    {
        hq->boardrecords();
        return hq->boardcreate(mode);
    }
    db::cursor& bo() { return c("s_reser_bo"); }
    // Walks the path's board rows in key order.
    template <class F>
    void rows(F each)
    {
        // The walk is a prefix scan: seek() goes to the first key that begins with the reservation
        // and path, and the loop ends at the first key that doesn't. It needs the lkey order to be
        // active, and it leaves the cursor behind the last row visited, so a caller must not
        // expect its former board row to be current.
        bo().set_order(QStringLiteral("lkey"));
        const QString k = key(R1) + P1;
        if (bo().seek(k))
            for (; !bo().eof() && bo().key_value().text().startsWith(k); bo().skip())
                each(bo());
    }
    // The meals of one kind of row per day: "10:6x3 11:2x3,6x3", a slot as slot x count.
    QString plan(const QString& position = QStringLiteral("0001"))
    {
        // A day whose row has no meals still appears, as "13:", while a day without a row does not
        // appear at all. An empty result therefore means that there are no rows of this position,
        // which the special-meal tests rely on.
        QStringList days;
        rows([&](db::cursor& r) {
            if (r.get(QStringLiteral("position")).text() != position)
                return;
            QStringList meals;
            for (int i = 1; i <= 6; ++i) {
                // Only a count of zero is left out. A negative count is shown, so that too many
                // special meals come out as "6x-2".
                const decimal q = r.get(QStringLiteral("quantity%1").arg(i)).number();
                if (!q.is_zero())
                    meals << QStringLiteral("%1x%2").arg(i).arg(num(q));
            }
            days << QStringLiteral("%1:%2").arg(r.get(QStringLiteral("regdate")).as_date().to_qdate().day()).arg(meals.join(u','));
        });
        return days.join(u' ');
    }
    // A field of the row of `day` (of June) and position.
    xbase::value at(int day, const char* field, const QString& position = QStringLiteral("0001"))
    {
        // Stays null until a row matches and is returned null if none does; the null test in the
        // scan also makes the first matching row win when a day has two.
        xbase::value v;
        rows([&](db::cursor& r) {
            if (v.is_null() && r.get(QStringLiteral("position")).text() == position
                && r.get(QStringLiteral("regdate")).as_date() == ymd(2030, 6, day))
                v = r.get(QString::fromLatin1(field));
        });
        return v;
    }
    void set(int day, const char* field, const xbase::value& v, const QString& position = QStringLiteral("0001"))
    {
        // Changes the first matching row only and lets the scan run to its end. QVERIFY returns
        // from this helper, not from the test that called it: when no row matches, the test is
        // marked as failed but its next lines still run.
        bool done = false;
        rows([&](db::cursor& r) {
            if (!done && r.get(QStringLiteral("position")).text() == position
                && r.get(QStringLiteral("regdate")).as_date() == ymd(2030, 6, day)) {
                r.replace(QString::fromLatin1(field), v);
                done = true;
            }
        });
        QVERIFY(done);
    }
    // Adds a row as a user would enter it by hand: position 0006, behind the main row 0001 and the
    // special rows 0002 to 0005, with two snacks in slot 3. The reservation must be current, as
    // its key fields are copied from there. The new row stays current in s_reser_bo, so a caller
    // can go on filling it in directly.
    void hand_row(const date& day, const QString& info)
    {
        bo().append();
        for (const char* f : {"org", "firm", "ident"})
            bo().replace(QString::fromLatin1(f), c("s_reser").get(QString::fromLatin1(f)));
        bo().replace(QStringLiteral("pos"), decimal(1));
        bo().replace(QStringLiteral("regdate"), day);
        bo().replace(QStringLiteral("position"), QStringLiteral("0006"));
        bo().replace(QStringLiteral("info"), info);
        bo().replace(QStringLiteral("type3"), QStringLiteral("SNK   "));
        bo().replace(QStringLiteral("quantity3"), decimal(2));
    }
    // Writes to whatever path is current, so on_path() has to come first. The board rows don't
    // change until the engine is run.
    void path_set(const char* field, const xbase::value& v) { c("s_reser_p").replace(QString::fromLatin1(field), v); }
};

}  // namespace

// Each test builds its own desk, so no reservation data passes from one test to the next through
// this class. What the tests do share is process-wide: the globals and the clock. Slots ending in
// _data supply the rows for the test of the same name, which Qt then runs once per row.
class test_hq_upkeep : public QObject {
    Q_OBJECT

private slots:
    // Qt calls init() before and cleanup() after each test function and each data row, also when a
    // check has failed and left the test early. The next test thus starts with fresh globals and
    // the real clock.
    void init() { reset_globals(); }
    void cleanup() { os::clock::reset(); }

    void board_rows_follow_the_stay();
    void meal_plan_by_day_rules_data();
    void meal_plan_by_day_rules();
    void modes_keep_what_they_should_data();
    void modes_keep_what_they_should();
    void locked_and_hand_rows();
    void special_meals_and_their_counts();
    void board_type_changed_on_one_day();
    void allocation_moves_the_board_guests();
    void two_desks_build_the_same_rows();

    void reminder_rows_follow_their_dates();
    void credit_due_from_payment_terms_data();
    void credit_due_from_payment_terms();
    void option_expiry();
    void cancellation_tiers_data();
    void cancellation_tiers();
    void booking_and_cancellation_dates();

    void prepayments_on_the_invoice_road();
    void prepayments_on_the_price_list_road();
    void prepayment_sources_and_range_rule();
    void third_prepayment();

    void price_row_step();
    void cancellation_fee_by_tier_data();
    void cancellation_fee_by_tier();
    void cancellation_fee_by_free_days_data();
    void cancellation_fee_by_free_days();
    void default_price_records();

    void time_slots_data();
    void time_slots();
    void events_follow_the_meals();
    void events_move_with_the_arrival();

    void package_nights_data();
    void package_nights();
    void package_board();
    void package_board_of_a_later_path();
    void typed_steps_run_as_their_names();
};

// --- board rows --------------------------------------------------------------------------

// The row set as a property over random stays, special counts and hand rows.
void test_hq_upkeep::board_rows_follow_the_stay()
{
    board_desk d(2, 3);
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    d.start();
    // The seed is fixed and mt19937 gives the same numbers on every platform; taking remainders
    // avoids the standard distributions, whose results differ between libraries. A failing round
    // can so be repeated. Adding, removing or reordering a draw changes all the rounds after it.
    std::mt19937 rnd(28);
    QStringList hands;  // info texts of the hand rows added, with their dates
    // The hand rows expected to exist, by their info text, which holds the round number and is
    // therefore unique.
    std::map<QString, date> hand_day;
    // All rounds work on the same reservation, so each one starts from the rows the previous stay
    // left behind. This is what tests the removal and reuse of rows, not only their first
    // creation.
    for (int round = 0; round < 60; ++round) {
        d.on_head();
        d.on_path(1);
        // Arrival falls on 10 to 13 June and the stay has 0 to 4 nights, so the latest departure
        // is 17 June. Zero nights is a valid stay with a single day.
        const date a = arrival1.add_days(int(rnd() % 4));
        const int nights = int(rnd() % 5);
        // One round in eight on average switches the board rows off and one in ten has no arrival
        // date. In both cases the path must end up without any row.
        const bool store = rnd() % 8 != 0;
        const bool dated = rnd() % 10 != 0;
        d.c("s_reser").replace(QStringLiteral("boardstore"), store ? QStringLiteral("Y") : QStringLiteral("N"));
        d.path_set("arrival", dated ? xbase::value(xbase::datetime::from_parts(a, 14)) : xbase::value(xbase::datetime()));
        d.path_set("departure", xbase::datetime::from_parts(a.add_days(nights), 10));
        d.path_set("nights", decimal(nights));
        std::array<int, 4> special{};
        for (int k = 0; k < 4; ++k) {
            // Two draws in three give 0 at once and the rest give 0, 1 or 2, so most special
            // counts are 0 and special rows come and go between rounds.
            special[size_t(k)] = rnd() % 3 == 0 ? int(rnd() % 3) : 0;
            d.path_set(qPrintable(QStringLiteral("board%1").arg(k + 1)), decimal(special[size_t(k)]));
        }
        if (rnd() % 3 == 0) {
            const QString info = QStringLiteral("hand %1").arg(round);
            // The day lies between 9 and 17 June: from one day before the earliest arrival to the
            // latest possible departure. Some hand rows are thus outside the stay from the start,
            // others only after a later round has moved it.
            const date day = arrival1.add_days(int(rnd() % 9) - 1);
            d.hand_row(day, info);
            hand_day[info] = day;
        }
        if (rnd() % 4 == 0) {
            // About a third of the rows get locked in such a round. The checks below make no
            // allowance for this: a lock protects what a row holds, but neither keeps a row that
            // has left the stay nor stops a needed one from being added.
            d.rows([&](db::cursor& r) {
                if (rnd() % 3 == 0)
                    r.replace(QStringLiteral("lock1"), true);
            });
        }
        d.on_path(1);
        d.hq->boardrecords();

        // Rows are expected only with the switch on and an arrival date to count from. Without
        // either, the check inside the walk fails on the first row it meets.
        const bool keep = store && dated;
        // Counts the rows per day and position. Reading an absent pair gives 0, so the comparisons
        // below find missing rows as well as double ones.
        std::map<std::pair<date, QString>, int> count;
        QStringList kept_hands;
        d.rows([&](db::cursor& r) {
            const date day = r.get(QStringLiteral("regdate")).as_date();
            const QString pos = r.get(QStringLiteral("position")).text();
            ++count[{day, pos}];
            if (pos == u"0006")
                kept_hands << xbase::rtrim(r.get(QStringLiteral("info")).text());
            // A failed check returns only from this lambda, so the walk goes on and a single round
            // can report several rows. Both ends belong to the stay: a row on the arrival or the
            // departure day is allowed.
            QVERIFY2(keep && !(day < a) && !(a.add_days(nights) < day), qPrintable(QStringLiteral("round %1: a row outside the stay").arg(round)));
        });
        if (keep) {
            // The loop includes the departure day, so two nights from 10 June need main rows on
            // the 10th, 11th and 12th. Special count 1 belongs to position 0002 and count 4 to
            // 0005; a count above 0 asks for one row a day, whatever its size.
            for (int k = 0; k <= nights; ++k) {
                const date day = a.add_days(k);
                QCOMPARE((count[{day, QStringLiteral("0001")}]), 1);
                for (int s = 0; s < 4; ++s)
                    QCOMPARE((count[{day, QStringLiteral("000%1").arg(s + 2)}]), special[size_t(s)] > 0 ? 1 : 0);
            }
        }
        // hand rows stay while their day is inside the stay, and go for good otherwise
        for (auto it = hand_day.begin(); it != hand_day.end();) {
            // A hand row obeys the same limits as the engine's own rows, but is tied to no count:
            // it must be found exactly when its day lies within a stay that keeps rows.
            const bool inside = keep && !(it->second < a) && !(a.add_days(nights) < it->second);
            QCOMPARE(kept_hands.contains(it->first), inside);
            // Both branches give the following element, so an entry can be dropped while the map
            // is walked. A hand row that has gone is no longer looked for in later rounds, even if
            // the stay covers its day again.
            it = inside ? std::next(it) : hand_day.erase(it);
        }
        // the meal plan creates and removes no row
        long long before = 0, after = 0;
        d.rows([&](db::cursor&) { ++before; });
        d.on_path(1);
        // The mode is drawn from the five letters in use, as none of them may change the number of
        // rows.
        QVERIFY(d.hq->boardcreate(QString(QChar(u"ABG9X"[rnd() % 5]))));
        d.rows([&](db::cursor&) { ++after; });
        QCOMPARE(after, before);
        // Saving only in every tenth round lets the engine meet both kinds of row: those appended
        // in the open edit and those already stored.
        if (round % 10 == 9)
            d.save();
    }
    // a second run over unchanged data writes nothing
    d.save();
    d.on_head();
    d.on_path(1);
    QVERIFY(d.build());
    QVERIFY(!d.pending());
}

// --- meal plan ---------------------------------------------------------------------------

void test_hq_upkeep::meal_plan_by_day_rules_data()
{
    // The expected plan lists each day of the stay with slot x count for three guests. Kind 1
    // marks an ordinary meal slot, L the lodging slot. The columns show how the first meal on
    // arrival and the departure extension shift the same board along the days.
    QTest::addColumn<int>("nights");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("first_meal");  // control of the path's board-start code, "-" none
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("plan");
    // three breakfasts and three dinners: dinner on arrival, breakfast on departure
    QTest::newRow("three nights") << 3 << " 1   1" << "-" << " " << "10:6x3 11:2x3,6x3 12:2x3,6x3 13:2x3";
    // Starting at breakfast, the stay has had its three breakfasts by the 12th. The departure day
    // is left without meals, but its row stays, as "13:".
    QTest::newRow("first meal breakfast") << 3 << " 1   1" << "2" << " " << "10:2x3,6x3 11:2x3,6x3 12:2x3,6x3 13:";
    // The extension names the last slot still served on the departure day. With 6 the guests get
    // dinner on the 13th in addition to the breakfast they have anyway, which makes four dinners
    // for three nights.
    QTest::newRow("departure extension") << 3 << " 1   1" << "-" << "6" << "10:6x3 11:2x3,6x3 12:2x3,6x3 13:2x3,6x3";
    QTest::newRow("one night") << 1 << " 1   1" << "-" << " " << "10:6x3 11:2x3";
    // Arrival and departure share one row. All kinds are set, yet slot 1 gets no count: without a
    // night there is no lodging, and the meals run from breakfast to dinner.
    QTest::newRow("no nights") << 0 << "111111" << "-" << " " << "10:2x3,3x3,4x3,5x3,6x3";
    // A first meal code of 4 cuts off breakfast and the snack before it, so only slots 4 to 6
    // remain on the single day.
    QTest::newRow("no nights, first meal lunch") << 0 << "111111" << "4" << " " << "10:4x3,5x3,6x3";
    // Lodging is counted per night: on the 10th and 11th, not on the 12th. Breakfast is not part
    // of this board, so the departure day has nothing left.
    QTest::newRow("lodging slot") << 2 << "L    1" << "-" << " " << "10:1x3,6x3 11:1x3,6x3 12:";
    // The first meal rule does not apply to lodging. Slot 1 comes before breakfast, the first meal
    // here, but is still given on the arrival day.
    QTest::newRow("lodging, first meal breakfast") << 2 << "L1   1" << "2" << " " << "10:1x3,2x3,6x3 11:1x3,2x3,6x3 12:";
    // An existing code with a blank control differs from no code at all: the arrival day then has
    // every meal of the board, where without a code it would start with dinner.
    QTest::newRow("blank first meal code") << 2 << " 1   1" << " " << " " << "10:2x3,6x3 11:2x3,6x3 12:";
}

void test_hq_upkeep::meal_plan_by_day_rules()
{
    QFETCH(int, nights);
    QFETCH(QString, kinds);
    QFETCH(QString, first_meal);
    QFETCH(QString, extension);
    QFETCH(QString, plan);
    // The path names board-start code S in all rows. Whether that code exists is decided below, so
    // "-" stands for a path whose code the list does not contain.
    board_desk d(nights, 3, {{QStringLiteral("boardstart"), QStringLiteral("S")}});
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(kinds, extension.at(0)));
    if (first_meal != u"-")
        d.h.code(QStringLiteral("boardstart"), QStringLiteral("S"), first_meal);
    d.start();
    QVERIFY(d.build());
    QCOMPARE(d.plan(), plan);
    // main rows: the day's board and persons, blank on the departure day
    QCOMPARE(d.at(10, "boardtype").text(), QStringLiteral("HP"));
    QCOMPARE(num(d.at(10, "quantity").number()), QStringLiteral("3"));
    // Without nights the departure day is also the arrival day. Its row then keeps the board type
    // and the three persons checked just before, so the test for a blank row applies only to
    // longer stays.
    if (nights > 0) {
        QCOMPARE(d.at(10 + nights, "boardtype").text(), QStringLiteral("  "));
        // Guests and board are blank on the departure day although breakfast may be counted there.
        // Meals ahead of the first meal belong to the night before and take their persons from the
        // previous day's row.
        QCOMPARE(num(d.at(10 + nights, "number").number()), QStringLiteral("0"));
    }
    QCOMPARE(d.at(10, "type6").text(), QStringLiteral("DIN   "));
}

void test_hq_upkeep::modes_keep_what_they_should_data()
{
    // Each mode is a different mix of keeping and rebuilding. A takes the board type from the path
    // again, the others leave the day's own. A and B set all meal types anew, 9 only those of the
    // special rows. G alone touches the persons with board, and an empty mode acts like X.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("main_kept");     // a meal type chosen by hand on the main row
    QTest::addColumn<bool>("special_kept");  // ... on a special row
    QTest::addColumn<QString>("board");      // the day's board type after the run
    QTest::addColumn<QString>("persons");    // persons with board, set apart from the guests
    QTest::newRow("X") << "X" << true << true << "VP" << "8";
    // G passes on the change in guests instead of their number: the path goes from 10 to 12, so
    // the 8 persons set by hand become 10, not 12.
    QTest::newRow("G") << "G" << true << true << "VP" << "10";
    QTest::newRow("9") << "9" << true << false << "VP" << "8";
    QTest::newRow("A") << "A" << false << false << "HP" << "8";
    QTest::newRow("B") << "B" << false << false << "VP" << "8";
    QTest::newRow("no mode") << "" << true << true << "VP" << "8";
}

void test_hq_upkeep::modes_keep_what_they_should()
{
    QFETCH(QString, mode);
    QFETCH(bool, main_kept);
    QFETCH(bool, special_kept);
    QFETCH(QString, board);
    QFETCH(QString, persons);
    // One of the ten guests has special meal 1, so every day has a row 0002 beside the main row.
    // Without it the special_kept column would have nothing to look at.
    board_desk d(3, 10, {{QStringLiteral("board1"), decimal(1)}});
    // Kind 2 marks slots where special meals are taken off the main count. Dinner is of this kind
    // in both boards, so the last check holds whether a mode leaves the day on VP or puts it back
    // to HP.
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 2   2")));
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("VP"), board_control(QStringLiteral(" 2 2 2")));
    d.start();
    QVERIFY(d.build());
    // The changes by hand below are made to stored rows, as when a reservation is opened again for
    // editing.
    d.save();
    // by hand on day 11: another board, 8 persons of 10, meal types of dinner
    d.set(11, "boardtype", QStringLiteral("VP"));
    d.set(11, "quantity", decimal(8));
    d.set(11, "type6", QStringLiteral("FSH   "));
    d.set(11, "type6", QStringLiteral("VGN   "), QStringLiteral("0002"));
    d.on_path(1);
    d.path_set("number", decimal(12));  // two guests more
    // boardcreate() runs without boardrecords(): the number of days is unchanged, and only what
    // the mode does to the existing rows is of interest.
    QVERIFY(d.hq->boardcreate(mode));
    QCOMPARE(d.at(11, "boardtype").text(), board);
    QCOMPARE(num(d.at(11, "quantity").number()), mode == u"G" ? QStringLiteral("10") : persons);
    // The guest count on the row follows the path in all modes. It is a field of its own, apart
    // from the persons with board, and that is how the mode G can tell by how much the guests
    // changed.
    QCOMPARE(num(d.at(11, "number").number()), QStringLiteral("12"));
    QCOMPARE(d.at(11, "type6").text(), main_kept ? QStringLiteral("FSH   ") : QStringLiteral("DIN   "));
    // V6 is the sixth special type in the control text, so a rebuilt dinner on the special row
    // returns to it. The main row's dinner returns to DIN.
    QCOMPARE(d.at(11, "type6", QStringLiteral("0002")).text(), special_kept ? QStringLiteral("VGN   ") : QStringLiteral("V6    "));
    // the meal counts follow in every mode: persons with board less the special meal
    QCOMPARE(num(d.at(11, "quantity6").number()), num(d.at(11, "quantity").number() - decimal(1)));
}

void test_hq_upkeep::locked_and_hand_rows()
{
    board_desk d(2, 4);
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("VP"), board_control(QStringLiteral(" 111 1")));
    d.start();
    QVERIFY(d.build());
    // day 11 fixed by hand; the departure day locked too
    d.set(11, "quantity2", decimal(1));
    // XXX appears in neither board's control text, so finding it after a run shows that the meal
    // type was left alone and not set to the same value again.
    d.set(11, "type2", QStringLiteral("XXX   "));
    d.set(11, "lock1", true);
    d.set(12, "lock1", true);
    d.hand_row(ymd(2030, 6, 11), QStringLiteral("extra"));
    // hand_row() leaves its new row current, so these two lines fill that row. They must come
    // before anything that moves the board cursor, such as set() or at().
    d.c("s_reser_bo").replace(QStringLiteral("boardtype"), QStringLiteral("HP"));
    d.c("s_reser_bo").replace(QStringLiteral("quantity"), decimal(3));
    // The modes run one after the other on the same rows, so a lock has to hold through all of
    // them in turn. The path is given VP and 6 guests each time before the run.
    for (const QString& mode : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("G"), QStringLiteral("9"), QStringLiteral("X")}) {
        d.on_path(1);
        d.path_set("boardtype", QStringLiteral("VP"));
        d.path_set("number", decimal(6));
        QVERIFY(d.hq->boardcreate(mode));
        QCOMPARE(d.at(11, "boardtype").text(), QStringLiteral("HP"));
        // The persons with board stay at the 4 from the first build. Mode G, which would otherwise
        // add the two new guests, leaves a locked row alone as well.
        QCOMPARE(num(d.at(11, "quantity").number()), QStringLiteral("4"));
        QCOMPARE(num(d.at(11, "quantity2").number()), QStringLiteral("1"));
        QCOMPARE(d.at(11, "type2").text(), QStringLiteral("XXX   "));
        // The lock does not cover the guest count, which follows the path to 6. Persons with
        // board, meal counts and meal types are what a lock holds.
        QCOMPARE(num(d.at(11, "number").number()), QStringLiteral("6"));
        // the hand row keeps its meals; its board, persons and guests are blank
        QCOMPARE(d.at(11, "type3", QStringLiteral("0006")).text(), QStringLiteral("SNK   "));
        // Neither lock nor mode is needed to protect the meals of a hand row: position 0006 is
        // outside the rows whose slots the engine fills. The board and persons written into it
        // above are cleared, however.
        QCOMPARE(num(d.at(11, "quantity3", QStringLiteral("0006")).number()), QStringLiteral("2"));
        QCOMPARE(d.at(11, "boardtype", QStringLiteral("0006")).text(), QStringLiteral("  "));
        QCOMPARE(num(d.at(11, "quantity", QStringLiteral("0006")).number()), QStringLiteral("0"));
        // the locked departure day is blanked all the same
        QCOMPARE(d.at(12, "boardtype").text(), QStringLiteral("  "));
        QCOMPARE(num(d.at(12, "quantity").number()), QStringLiteral("0"));
    }
}

void test_hq_upkeep::special_meals_and_their_counts()
{
    {
        // 10 guests, 2 of them with special meal 1: main dinner 8, special dinner 2
        board_desk d(1, 10, {{QStringLiteral("board1"), decimal(2)}});
        // The two kinds differ in the main row: breakfast, kind 1, is served to all 10 guests
        // alike, while dinner, kind 2, is split into 8 main and 2 special meals. The special row
        // therefore has a dinner only.
        d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   2")));
        d.start();
        QVERIFY(d.build());
        QCOMPARE(d.plan(), QStringLiteral("10:6x8 11:2x10"));
        QCOMPARE(d.plan(QStringLiteral("0002")), QStringLiteral("10:6x2 11:"));
        QCOMPARE(d.at(10, "type6", QStringLiteral("0002")).text(), QStringLiteral("V6    "));
        // a reservation-wide special meal type replaces the board's in every kind-2 slot
        d.on_head();
        // The meal type stands at position 29 of boardinfo, behind 28 characters of free text. The
        // padding keeps it there however short the note is.
        d.c("s_reser").replace(QStringLiteral("boardinfo"), xbase::padr(QStringLiteral("note"), 28) + QStringLiteral("KSH"));
        d.on_path(1);
        // Mode 9 is needed for the new type to arrive, as it sets the types of the special rows
        // again. In mode X the V6 already there would be kept.
        QVERIFY(d.hq->boardcreate(QStringLiteral("9")));
        QCOMPARE(d.at(10, "type6", QStringLiteral("0002")).text(), QStringLiteral("KSH   "));
        // special counts above the persons give a negative main count
        d.path_set("board1", decimal(12));
        // The count is not held at zero: 10 persons less 12 special meals give -2. Code that reads
        // the main counts has to expect negative values.
        QVERIFY(d.hq->boardcreate());
        QCOMPARE(num(d.at(10, "quantity6").number()), QStringLiteral("-2"));
        // a board type the list lacks: no meal counts
        d.path_set("boardtype", QStringLiteral("ZZ"));
        // Mode A carries the path's new type into the day rows; in the other modes they would stay
        // on HP and keep its meals. The rows themselves remain, only their counts go.
        QVERIFY(d.hq->boardcreate(QStringLiteral("A")));
        QCOMPARE(d.plan(), QStringLiteral("10: 11:"));
    }
    {
        // special-meal counts from the children counts; rows for them after the second pair
        board_desk d(1, 5, {{QStringLiteral("children1"), decimal(2)}});
        d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   2")));
        // The control text is an expression over the path's fields, and the code's name is the
        // field it sets. With two children it makes board1 3.
        d.h.code(QStringLiteral("children"), QStringLiteral("board1"), QStringLiteral("children1 + 1"));
        d.start();
        QVERIFY(d.build());
        QCOMPARE(num(d.path_num("board1")), QStringLiteral("3"));
        // The first build ran boardrecords() while board1 was still 0, and the expression was
        // evaluated only afterwards, in boardcreate(). The rows of position 0002 therefore appear
        // with the second build, and the main dinner then falls to 5 - 3 = 2.
        QCOMPARE(d.plan(QStringLiteral("0002")), QString());
        QVERIFY(d.build());
        QCOMPARE(d.plan(QStringLiteral("0002")), QStringLiteral("10:6x3 11:"));
        QCOMPARE(d.plan(), QStringLiteral("10:6x2 11:2x5"));
        // without boardstore the counts are still taken, and no row changes
        d.on_head();
        d.c("s_reser").replace(QStringLiteral("boardstore"), QStringLiteral("N"));
        d.on_path(1);
        d.path_set("children1", decimal(0));
        // With the switch off only the path is updated: no children now give 0 + 1 = 1, while the
        // rows go on showing the 3 from before.
        QVERIFY(d.hq->boardcreate());
        QCOMPARE(num(d.path_num("board1")), QStringLiteral("1"));
        QCOMPARE(d.plan(QStringLiteral("0002")), QStringLiteral("10:6x3 11:"));
    }
    {
        // a count expression that fails ends the run with the edit as it was, logged
        board_desk d(1, 5, {{QStringLiteral("board1"), decimal(1)}});
        d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   2")));
        d.h.code(QStringLiteral("children"), QStringLiteral("board2"), QStringLiteral("children1 +* 2"));
        d.start();
        // The two steps are called apart instead of through build(), so that the rows are known to
        // exist when boardcreate() is expected to fail.
        d.hq->boardrecords();
        QVERIFY(!d.hq->boardcreate());
        QVERIFY(!d.hq->last_error().isEmpty());
        // The days are listed without meals, so the failing expression stopped the run before the
        // first count was written. A valid special count on the path doesn't change that.
        QCOMPARE(d.plan(), QStringLiteral("10: 11:"));
        QVERIFY(QFile::exists(d.h.root() + QStringLiteral("/LOG/nelverror.txt")));
    }
}

// A board type changed by hand on one day: that day's meals from the first meal on, and
// the next day's before it, follow the new board.
void test_hq_upkeep::board_type_changed_on_one_day()
{
    board_desk d(3, 2);
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("VP"), board_control(QStringLiteral(" 1 1 1")));
    d.start();
    QVERIFY(d.build());
    d.set(11, "boardtype", QStringLiteral("VP"));
    d.on_path(1);
    // Mode B keeps the type set by hand on the 11th but renews the meal types. Mode A would put
    // the path's HP back on that day and undo the change.
    QVERIFY(d.hq->boardcreate(QStringLiteral("B")));
    // HP has breakfast and dinner, VP lunch as well. Without a start code a board day runs from
    // dinner to the next day's lunch, so the VP of the 11th gives its dinner on the 11th and its
    // breakfast and lunch on the 12th. Dinner on the 12th is already HP again.
    QCOMPARE(d.plan(), QStringLiteral("10:6x2 11:2x2,6x2 12:2x2,4x2,6x2 13:2x2"));
    // The 12th stays an HP day although its lunch comes from VP. A row's type stands for the board
    // that begins with that day's first meal, not for all the meals counted on it.
    QCOMPARE(d.at(12, "boardtype").text(), QStringLiteral("HP"));
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("boardtype")).text(), QStringLiteral("HP"));
}

// --- the room allocation engine ------------------------------------------------------------

void test_hq_upkeep::allocation_moves_the_board_guests()
{
    board_desk d(2, 4);
    for (int r = 1; r <= 4; ++r)
        d.h.room(QStringLiteral("C%1").arg(r), 2);
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    d.start();
    QVERIFY(d.build());
    QCOMPARE(d.plan(), QStringLiteral("10:6x4 11:2x4,6x4 12:2x4"));
    // The allocation engine works on the same context and the same reservation engine as the desk.
    // Its changes therefore show in the desk's cursors at once, without saving.
    f_roomres rr(*d.ctx, *d.hq);
    rr.book_init();
    rr.set_special();
    // The seventh value of the list becomes the path's number of guests, as the next check reads
    // back. The board rows must follow in the same call; nothing here runs boardcreate() in
    // between.
    QVERIFY(rr.cmd_new({0, 0, 0, 0, 0, 0, 6}, {}, QString()));
    QCOMPARE(num(d.path_num("number")), QStringLiteral("6"));
    QCOMPARE(d.plan(), QStringLiteral("10:6x6 11:2x6,6x6 12:2x6"));
    // A change has to work downwards too: from 6 to 3 guests, breakfasts and dinners drop on all
    // days.
    QVERIFY(rr.cmd_change({0, 0, 0, 0, 0, 0, 3}, {}, QString()));
    QCOMPARE(d.plan(), QStringLiteral("10:6x3 11:2x3,6x3 12:2x3"));
    // Deleting the allocation takes away the guests, not the stay, so the three rows remain and
    // only their meals go.
    rr.cmd_del(true);
    QCOMPARE(d.plan(), QStringLiteral("10: 11: 12:"));
}

// Two workstations derive the rows of one path at once and both save: the next rebuild
// leaves one main row per day again, whichever desk runs it.
void test_hq_upkeep::two_desks_build_the_same_rows()
{
    board_desk d(2, 3);
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    d.start();
    // A second session on the same instance, with cursors and an edit of its own. Rows the first
    // desk has appended but not saved are not visible here, and that is how the duplicates come
    // about.
    db::session other(d.h.session().inst_ptr());
    for (const char* t : {"s_firm", "s_reser", "s_reser_p"})
        other.open(QString::fromLatin1(t)).set_order(QStringLiteral("lkey"));
    // The context receives a pointer to this object, so it is declared first and is destroyed
    // after the context and the engine built on it.
    nelv config(other, nelv::owner_info{QStringLiteral("s_reser"), true, d.h.org(), d.h.firm()});
    reservation_context ctx(other, &config, QStringLiteral("s_reser"), framework::g());
    ctx.open_tables();
    f_hq hq(ctx);
    QVERIFY(other.at(QStringLiteral("s_reser")).seek(d.key(R1)));
    QVERIFY(other.at(QStringLiteral("s_reser_p")).seek(d.key(R1) + P1));

    // Both desks derive their rows before either one saves. If the first saved earlier, the second
    // would find its rows and add none.
    QVERIFY(d.build());
    hq.boardrecords();
    QVERIFY(hq.boardcreate());
    d.save();
    // Only the board rows are saved here, the one table whose result the test needs from the
    // second desk.
    other.save({&other.at(QStringLiteral("s_reser_bo"))});
    long long both = 0;
    d.rows([&](db::cursor&) { ++both; });
    // Three days from arrival to departure, once from each desk.
    QCOMPARE(both, 6LL);  // each desk appended its own
    d.on_path(1);
    // The rebuild must remove the surplus row of each day and not merely fill it in. Otherwise the
    // meal counts would be right per row but double when added up over the day.
    QVERIFY(d.build());
    d.save();
    QCOMPARE(d.plan(), QStringLiteral("10:6x3 11:2x3,6x3 12:2x3"));
    long long rows = 0;
    d.rows([&](db::cursor&) { ++rows; });
    QCOMPARE(rows, 3LL);
}

// --- term dates ------------------------------------------------------------------------------

namespace {

// Base of the tests for dates, prepayments and price records. Its constructor takes house settings
// and reservation fields, so that a test can describe the rules and the stay in one place. The
// terms tests read their results from the current reservation record, which start() selects.
struct terms_desk : desk {
    // R1 (stored unless `stored` is false) from arrival1 to three nights later, one path.
    explicit terms_desk(const fixtures::row& house_fields = {}, const fixtures::row& head = {}, bool stored = true)
        : desk(house_fields)
    {
        // Arrival is 10 June 2030 at 14:00 and departure 13 June at 10:00. The expected due dates
        // in the tests are counted from these two days. Some callers pass the arrival again with
        // the same value, which changes nothing.
        fixtures::row r{{QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1, 14)},
                        {QStringLiteral("departure"), xbase::datetime::from_parts(arrival1.add_days(3), 10)}};
        r.insert(r.end(), head.begin(), head.end());
        if (stored)
            reserve(*this, r);
        // The path is seeded even when the reservation is not. A test that appends the reservation
        // itself in the open edit uses the same identity and so finds its path in place.
        h.path(R1, 1, arrival1, 3, 2);
    }
    void start()
    {
        open();
        on_head();
        on_path(1);
    }
    db::cursor& head() { return c("s_reser"); }
    date day(const char* f) { return head().get(QString::fromLatin1(f)).as_date(); }
    // The reservation's reminder rows: "10:2030-06-01" per row, in key order.
    QString reminders()
    {
        // A "c" behind the date marks a closed row. An empty result means that the reservation has
        // no rows.
        QStringList out;
        db::cursor& r = c("s_dates");
        r.set_order(QStringLiteral("lkey"));
        if (r.seek(key(R1)))
            for (; !r.eof() && r.key_value().text().startsWith(key(R1)); r.skip())
                out << r.get(QStringLiteral("datetype")).text() + u':'
                           + r.get(QStringLiteral("termdate")).as_datetime().to_date().to_qdate().toString(Qt::ISODate)
                           + (r.get(QStringLiteral("closed")).logical() ? QStringLiteral("c") : QString());
        // Goes back to the reservation before returning, so that a test can call the engine
        // straight after looking at the rows.
        on_head();
        return out.join(u' ');
    }
};

QString iso(const date& d) { return d.empty() ? QStringLiteral("-") : d.to_qdate().toString(Qt::ISODate); }

}  // namespace

void test_hq_upkeep::reminder_rows_follow_their_dates()
{
    // The clock stands still on 1 May 2030, so dates that depend on today come out the same on
    // each run.
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 1), QTime(9, 0)));
    {
        terms_desk d({{QStringLiteral("term_st"), QStringLiteral("Y")}},
                     {{QStringLiteral("st_confd"), ymd(2030, 5, 8)}, {QStringLiteral("st_conf"), QStringLiteral("Z")},
                      {QStringLiteral("creditdue"), ymd(2030, 6, 20)}, {QStringLiteral("st_wait"), QStringLiteral("Y")},
                      {QStringLiteral("inquiry"), ymd(2030, 4, 20)}});
        // The house keeps reminder rows, as its term_st is Y. Type 05 belongs to st_confd, 20 to
        // creditdue, 25 to expire and 30 to the inquiry date of a waiting reservation. Type 95 has
        // no date field behind it and stands for a row entered by a user.
        d.start();
        // a manual row is never touched
        db::cursor& rows = d.c("s_dates");
        rows.append();
        for (const char* f : {"org", "firm", "ident"})
            rows.replace(QString::fromLatin1(f), d.head().get(QString::fromLatin1(f)));
        rows.replace(QStringLiteral("datetype"), QStringLiteral("95"));
        rows.replace(QStringLiteral("termdate"), xbase::datetime::from_parts(ymd(2030, 5, 2)));
        d.on_head();
        // Without an argument all types are brought up to date; with one, as further down, just
        // that type. The Z in st_conf closes row 05, and the blank set later opens it again.
        d.hq->dates();
        QCOMPARE(d.reminders(), QStringLiteral("05:2030-05-08c 20:2030-06-20 30:2030-04-20 95:2030-05-02"));
        d.save();
        // a moved date moves its row; a cleared one removes it; nothing else is written
        d.on_head();
        // All dates are as they were, so each row already matches. Writing a row again with equal
        // values would show up here as a pending change.
        d.hq->dates();
        QVERIFY(!d.pending());
        d.head().replace(QStringLiteral("st_conf"), QStringLiteral(" "));
        d.head().replace(QStringLiteral("st_confd"), ymd(2030, 5, 9));
        d.head().replace(QStringLiteral("creditdue"), date());
        d.head().replace(QStringLiteral("expire"), ymd(2030, 5, 30));
        d.hq->dates(QStringLiteral("05"));
        d.hq->dates(QStringLiteral("20"));
        d.hq->dates(QStringLiteral("25"));
        QCOMPARE(d.reminders(), QStringLiteral("05:2030-05-09 25:2030-05-30 30:2030-04-20 95:2030-05-02"));
        // a row added in this edit and no longer wanted leaves no trace
        d.head().replace(QStringLiteral("expire"), date());
        // Row 25 was added after the last save. Taking it back has to cancel the append; marking
        // it as deleted would leave a record that no other desk has ever seen.
        d.hq->dates(QStringLiteral("25"));
        // Deleted rows are made visible to tell the two cases apart: row 20, which was stored, is
        // still there as a deleted record, while row 25 has vanished altogether.
        d.c("s_dates").set_show_deleted(true);
        QCOMPARE(d.reminders(), QStringLiteral("05:2030-05-09 20:2030-06-20 30:2030-04-20 95:2030-05-02"));
        // Has to be switched back, or the comparison that follows would list the deleted row 20 as
        // well.
        d.c("s_dates").set_show_deleted(false);
        // outside edit mode nothing is kept
        d.edit = false;
        d.head().replace(QStringLiteral("st_wait"), QStringLiteral(" "));
        // Outside an edit the inquiry row stays although the waiting switch has been cleared. The
        // reservation's field changes because the test writes it directly.
        d.hq->wait();
        QCOMPARE(d.reminders(), QStringLiteral("05:2030-05-09 30:2030-04-20 95:2030-05-02"));
    }
    {
        // two workstations keep the rows of one reservation at once: the next run keeps one
        terms_desk d({{QStringLiteral("term_st"), QStringLiteral("Y")}}, {{QStringLiteral("creditdue"), ymd(2030, 6, 20)}});
        d.start();
        db::session other(d.h.session().inst_ptr());
        for (const char* t : {"s_firm", "s_reser"})
            other.open(QString::fromLatin1(t)).set_order(QStringLiteral("lkey"));
        // This context is given no configuration. Keeping a reminder row needs the house and the
        // reservation only, and both are made current below.
        reservation_context ctx(other, nullptr, QStringLiteral("s_reser"), framework::g());
        ctx.open_tables();
        f_hq hq(ctx);
        QVERIFY(other.at(QStringLiteral("s_firm")).seek(d.h.org() + d.h.firm()));
        QVERIFY(other.at(QStringLiteral("s_reser")).seek(d.key(R1)));
        // Each desk adds its row before the other has saved, so neither can see that one exists
        // already.
        d.hq->dates(QStringLiteral("20"));
        hq.dates(QStringLiteral("20"));
        d.save();
        other.save({&other.at(QStringLiteral("s_dates"))});
        QCOMPARE(d.reminders(), QStringLiteral("20:2030-06-20 20:2030-06-20"));
        // The type has one date, so one row is enough: the run keeps the first and removes the
        // second, even though both carry the right day.
        d.hq->dates();
        QCOMPARE(d.reminders(), QStringLiteral("20:2030-06-20"));
    }
    {
        // the term dates keep the rows of every type they set in one go: a second row of a
        // type goes, a moved date moves its row, a cleared one goes, a missing one comes, a
        // manual row stays
        terms_desk d({{QStringLiteral("term_st"), QStringLiteral("Y")}, {QStringLiteral("termd"), QStringLiteral("14")},
                      {QStringLiteral("expired"), decimal(20)}},
                     {{QStringLiteral("st_credit"), QStringLiteral("Y")}, {QStringLiteral("st_expire"), QStringLiteral("Y")},
                      {QStringLiteral("inquiry"), ymd(2030, 4, 20)}, {QStringLiteral("creditdue"), ymd(2030, 6, 1)}});
        d.start();
        db::cursor& rows = d.c("s_dates");
        // Naming the type of the first element is enough for the others to be written as plain
        // braces. The two equal rows of type 20 are intended, as is the 30 for a reservation that
        // is not waiting.
        for (const auto& [type, day] : {std::pair{"20", ymd(2030, 6, 1)}, {"20", ymd(2030, 6, 1)}, {"30", ymd(2030, 4, 20)},
                                        {"95", ymd(2030, 5, 2)}}) {
            rows.append();
            for (const char* f : {"org", "firm", "ident"})
                rows.replace(QString::fromLatin1(f), d.head().get(QString::fromLatin1(f)));
            rows.replace(QStringLiteral("datetype"), QString::fromLatin1(type));
            rows.replace(QStringLiteral("termdate"), xbase::datetime::from_parts(day));
        }
        // The seeded rows are stored first, so that term_dates() has to change and delete existing
        // records, not only ones appended in the same edit.
        d.save();
        QCOMPARE(d.reminders(), QStringLiteral("20:2030-06-01 20:2030-06-01 30:2030-04-20 95:2030-05-02"));
        d.on_head();
        // Credit is due 14 days after 13 June, on the 27th, so one row 20 moves there and the
        // other goes. The option ends 20 days before 10 June, on 21 May, and gets a new row. Row
        // 30 goes as st_wait is not set.
        d.hq->term_dates();
        QCOMPARE(d.reminders(), QStringLiteral("20:2030-06-27 25:2030-05-21 95:2030-05-02"));
        d.save();
        d.on_head();
        d.hq->term_dates();
        QVERIFY(!d.pending());
    }
    {
        // a house that keeps no reminder rows still computes the dates
        terms_desk d({{QStringLiteral("termd"), QStringLiteral("14")}},
                     {{QStringLiteral("st_credit"), QStringLiteral("Y")}, {QStringLiteral("st_confd"), ymd(2030, 5, 8)}});
        d.start();
        // Without term_st the house wants no rows, but the date itself is still worked out and
        // kept on the reservation.
        d.hq->creditdue();
        d.hq->dates();
        QCOMPARE(iso(d.day("creditdue")), QStringLiteral("2030-06-27"));
        QCOMPARE(d.reminders(), QString());
    }
}

void test_hq_upkeep::credit_due_from_payment_terms_data()
{
    // A term of 0 or more counts days from the departure. A negative one counts from today, with
    // today as day 1, and also locks the date. A term that yields no number counts as 0 days and
    // so gives the departure itself.
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("guest_terms");  // the invoice guest's own term "21" applies
    QTest::addColumn<QString>("due");       // departure 2030-06-13, today 2030-05-01
    QTest::addColumn<bool>("locked");
    QTest::newRow("days after departure") << "14" << false << "2030-06-27" << false;
    QTest::newRow("expression") << "7 * 2" << false << "2030-06-27" << false;
    QTest::newRow("today") << "-1" << false << "2030-05-01" << true;
    // Day 10 counted from 1 May as day 1 is 10 May, so -10 adds nine days.
    QTest::newRow("nine days from today") << "-10" << false << "2030-05-10" << true;
    QTest::newRow("does not run: departure") << "14 +" << false << "2030-06-13" << false;
    QTest::newRow("no number: departure") << "\"x\"" << false << "2030-06-13" << false;
    QTest::newRow("empty: departure") << "" << false << "2030-06-13" << false;
    QTest::newRow("guest's own terms") << "14" << true << "2030-07-04" << false;
}

void test_hq_upkeep::credit_due_from_payment_terms()
{
    QFETCH(QString, term);
    QFETCH(bool, guest_terms);
    QFETCH(QString, due);
    QFETCH(bool, locked);
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 1), QTime(9, 0)));
    terms_desk d({{QStringLiteral("termd"), term}, {QStringLiteral("term_st"), QStringLiteral("Y")}},
                 {{QStringLiteral("st_credit"), QStringLiteral("Y")}, {QStringLiteral("guest_i"), house_fixture::guest_no(7)}});
    // The guest record with its term of 21 days exists in all rows; termch alone decides whether
    // it overrides the house. With it, 13 June plus 21 days is 4 July.
    d.h.guest(house_fixture::guest_no(7), QStringLiteral("A"),
              {{QStringLiteral("termch"), guest_terms}, {QStringLiteral("termd"), QStringLiteral("21")}});
    d.start();
    d.hq->creditdue();
    QCOMPARE(iso(d.day("creditdue")), due);
    QCOMPARE(d.head().get(QStringLiteral("creditduel")).logical(), locked);
    // creditdue() looks after its reminder row itself, so no call of dates() is needed.
    QCOMPARE(d.reminders(), QStringLiteral("20:") + due);
    // a later departure moves an unlocked date; a locked one stays
    d.head().replace(QStringLiteral("departure"), xbase::datetime::from_parts(ymd(2030, 6, 15), 10));
    d.hq->creditdue();
    // Departure moves by two days, from the 13th to the 15th, and an unlocked date moves with it,
    // for example from 27 to 29 June. Dates counted from today are locked and must not react to
    // the stay.
    QCOMPARE(iso(d.day("creditdue")), locked ? due : QDate::fromString(due, Qt::ISODate).addDays(2).toString(Qt::ISODate));
    // a type without credit clears the date and its row, locked or not
    d.head().replace(QStringLiteral("st_credit"), QStringLiteral(" "));
    // The lock guards against recalculation, not against the end of the credit: a date that no
    // longer applies is removed in any case.
    d.hq->creditdue();
    QCOMPARE(iso(d.day("creditdue")), QStringLiteral("-"));
    QCOMPARE(d.reminders(), QString());
}

void test_hq_upkeep::option_expiry()
{
    // Y uses the setting expired, counted back from the arrival, O uses expired2, counted on from
    // the inquiry. Any other switch in these cases means that there is no option.
    struct c {
        const char* st;
        const char* inquiry;  // arrival 2030-06-10
        bool locked;
        const char* expire;
    } const cases[] = {
        {"Y", "2030-04-01", false, "2030-05-11"},  // 30 days before arrival
        {"Y", "2030-05-31", false, "2030-05-31"},  // never before the inquiry
        {"O", "2030-05-31", false, "2030-06-05"},  // 5 days after the inquiry
        {"Y", "2030-04-01", true, "2030-01-01"},   // locked: kept
        {"N", "2030-04-01", true, "-"},            // no option: cleared, lock or not
    };
    for (const c& k : cases) {
        // All cases start with an expiry of 1 January 2030. It shows whether the engine calculated
        // a date, kept the old one or cleared it.
        terms_desk d({{QStringLiteral("expired"), decimal(30)}, {QStringLiteral("expired2"), decimal(5)}},
                     {{QStringLiteral("st_expire"), QString::fromLatin1(k.st)},
                      {QStringLiteral("inquiry"), xbase::date::from_qdate(QDate::fromString(QString::fromLatin1(k.inquiry), Qt::ISODate))},
                      {QStringLiteral("expirel"), k.locked}, {QStringLiteral("expire"), ymd(2030, 1, 1)},
                      {QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1, 14)}});
        d.start();
        d.hq->expire();
        QCOMPARE(iso(d.day("expire")), QString::fromLatin1(k.expire));
    }
}

void test_hq_upkeep::cancellation_tiers_data()
{
    // The wanted text begins with the days of free cancellation before arrival, then lists the
    // three tiers as days/percent. "-/0" is a tier without date and percentage.
    QTest::addColumn<int>("weeks");
    QTest::addColumn<int>("tier2");     // days before arrival of tier 2, 0 = not set
    QTest::addColumn<int>("inquiry");   // days before arrival
    QTest::addColumn<QString>("want");  // canceld; tiers 1..3 as days before arrival/percent
    // Two weeks give 14 days and take precedence over the three days the house has in canceld,
    // which count only when the weeks are 0.
    QTest::newRow("weeks") << 2 << 14 << 60 << "14|30/20 14/50 7/90";
    QTest::newRow("days") << 0 << 14 << 60 << "3|30/20 14/50 7/90";
    // A tier cannot begin before the reservation was made. With an inquiry 20 days ahead, the tier
    // of 30 days starts on the inquiry day and keeps its 20 %.
    QTest::newRow("inquiry inside tier 1") << 0 << 14 << 20 << "3|20/20 14/50 7/90";
    // At 10 days both tier 1 and tier 2 would have begun already. Only the later one, at 50 %, can
    // apply, so it starts with the inquiry and tier 1 is cleared.
    QTest::newRow("inquiry inside tier 2") << 0 << 14 << 10 << "3|-/0 10/50 7/90";
    QTest::newRow("inquiry inside tier 3") << 0 << 14 << 5 << "3|-/0 -/0 5/90";
    // The inquiry comes two days before arrival, later than the limit of three days. The limit
    // moves to the inquiry day, just as tier 3 does.
    QTest::newRow("inquiry after the deadline") << 0 << 14 << 2 << "2|-/0 -/0 2/90";
    // an unset tier 2 is no tier: tier 1 begins at the inquiry, not tier 2 at 0 %
    QTest::newRow("tier 2 not set") << 0 << 0 << 20 << "3|20/20 -/0 7/90";
    QTest::newRow("tier 2 not set, inside tier 3") << 0 << 0 << 5 << "3|-/0 -/0 5/90";
}

void test_hq_upkeep::cancellation_tiers()
{
    QFETCH(int, weeks);
    QFETCH(int, tier2);
    QFETCH(int, inquiry);
    QFETCH(QString, want);
    terms_desk d({{QStringLiteral("cancelw"), decimal(weeks)}, {QStringLiteral("canceld"), decimal(3)},
                  {QStringLiteral("canceld1"), decimal(30)}, {QStringLiteral("cancelp1"), decimal(20)},
                  {QStringLiteral("canceld2"), decimal(tier2)}, {QStringLiteral("cancelp2"), decimal(tier2 ? 50 : 0)},
                  {QStringLiteral("canceld3"), decimal(7)}, {QStringLiteral("cancelp3"), decimal(90)}},
                 {{QStringLiteral("st_cancel"), QStringLiteral("Y")}, {QStringLiteral("inquiry"), arrival1.add_days(-inquiry)},
                  {QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1, 14)}});
    d.start();
    d.hq->cancel();
    // Turns a date into days before arrival, so that the expected values can be compared with the
    // settings directly; an empty date gives "-".
    auto before = [&](const char* f) {
        const date x = d.day(f);
        return x.empty() ? QStringLiteral("-") : QString::number(arrival1 - x);
    };
    QStringList tiers;
    for (int i = 1; i <= 3; ++i)
        tiers << before(qPrintable(QStringLiteral("canceld%1").arg(i))) + u'/'
                     + num(d.head().get(QStringLiteral("cancelp%1").arg(i)).number());
    QCOMPARE(before("canceld") + u'|' + tiers.join(u' '), want);
    // a locked cancellation keeps what it has
    d.head().replace(QStringLiteral("cancell"), true);
    d.head().replace(QStringLiteral("canceld"), date());
    // The lock holds even for an empty field: the engine must not take the blank date as a reason
    // to calculate it again.
    d.hq->cancel();
    QCOMPARE(iso(d.day("canceld")), QStringLiteral("-"));
}

void test_hq_upkeep::booking_and_cancellation_dates()
{
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 1), QTime(9, 0)));
    terms_desk d({}, {{QStringLiteral("inquiry"), ymd(2030, 4, 20)}});
    // A code with a blank key whose control text lists reservation types, separated by commas.
    // Types 02 and 03 count as booked, type 09 as cancelled.
    d.h.code(QStringLiteral("bdate"), QStringLiteral(" "), QStringLiteral("02,03"));
    d.h.code(QStringLiteral("cancelled"), QStringLiteral(" "), QStringLiteral("09"));
    d.start();
    // the stored type listed, no booking date yet: the inquiry date
    d.head().replace(QStringLiteral("regcode"), QStringLiteral("01"));
    // Type 01 is not on the list, so the reservation has no booking date yet.
    d.hq->bdate();
    QCOMPARE(iso(d.day("bdate")), QStringLiteral("-"));
    d.head().replace(QStringLiteral("regcode"), QStringLiteral("02"));
    // The type becomes a listed one in this very edit, so the booking is made today, 1 May.
    d.hq->bdate();
    QCOMPARE(iso(d.day("bdate")), QStringLiteral("2030-05-01"));
    QCOMPARE(iso(d.day("cancelled")), QStringLiteral("-"));
    d.save();
    d.on_head();
    d.head().replace(QStringLiteral("bdate"), date());
    // Now type 02 is the stored one: the booking was made earlier and its day is not known. The
    // inquiry date of 20 April takes its place, not today.
    d.hq->bdate();
    QCOMPARE(iso(d.day("bdate")), QStringLiteral("2030-04-20"));
    // a cancelled type: today; back to another type: cleared
    d.head().replace(QStringLiteral("regcode"), QStringLiteral("09"));
    // The cancellation date depends on the type chosen now, saved or not, and disappears as soon
    // as the type is no longer listed.
    d.hq->bdate();
    QCOMPARE(iso(d.day("cancelled")), QStringLiteral("2030-05-01"));
    d.head().replace(QStringLiteral("regcode"), QStringLiteral("03"));
    d.hq->bdate();
    QCOMPARE(iso(d.day("cancelled")), QStringLiteral("-"));
    // a reservation without type is never listed
    d.head().replace(QStringLiteral("regcode"), QStringLiteral("  "));
    d.head().replace(QStringLiteral("bdate"), date());
    // A blank type must be ruled out on its own, as a plain search of the list text might find
    // blanks.
    d.hq->bdate();
    QCOMPARE(iso(d.day("bdate")), QStringLiteral("-"));
}

// --- prepayments ----------------------------------------------------------------------------------

namespace {

// Amount, currency and due date of prepayment k as "60.00 EUR 2030-04-11".
QString prepayment(terms_desk& d, int k)
{
    // The amount is rounded to cents and shown without trailing zeros, so 60.00 reads "60". An
    // empty currency leaves two blanks in a row, as in "0  2030-05-27", which tells a prepayment
    // without price from one calculated as "0 EUR".
    d.on_head();
    return num(d.head().get(QStringLiteral("pinad%1").arg(k)).number().round(2)) + u' '
           + xbase::rtrim(d.head().get(QStringLiteral("pinad%1c").arg(k)).text()) + u' '
           + iso(d.day(qPrintable(QStringLiteral("pinad%1d").arg(k))));
}

}  // namespace

void test_hq_upkeep::prepayments_on_the_invoice_road()
{
    os::fixed_clock clock(QDateTime(QDate(2030, 3, 1), QTime(9, 0)));
    // Due dates count back from 10 June: 60 days give 11 April and 14 days 27 May. In the first
    // case prepayment 2 is 200 - 60 = 140. In the last, 33 + 20 stays below 100, so prepayment 2
    // is plainly 20 % of the total.
    struct c {
        int pct1, pct2;
        const char* total;
        const char* p1;
        const char* p2;
    } const cases[] = {
        {30, 70, "200.00", "60 EUR 2030-04-11", "140 EUR 2030-05-27"},   // the rest, as 30 + 70 reach 100
        // the whole bill, not rounded; prepayment 2 at 0 % is a fixed-price one without price
        {100, 0, "200.50", "200.5 EUR 2030-04-11", "0  2030-05-27"},
        {33, 20, "100.00", "33 EUR 2030-04-11", "20 EUR 2030-05-27"},
    };
    for (const c& k : cases) {
        // Setting nelvpos_st to "0" stands for a house with its own cash desk. The percentages are
        // then taken from the total of the invoice in the journal, seeded below.
        terms_desk d({{QStringLiteral("nelvpos_st"), QStringLiteral("0")}, {QStringLiteral("term_st"), QStringLiteral("Y")},
                      {QStringLiteral("tpinad1d"), decimal(60)}, {QStringLiteral("termpinad1"), decimal(k.pct1)},
                      {QStringLiteral("tpinad2d"), decimal(14)}, {QStringLiteral("termpinad2"), decimal(k.pct2)}},
                     {{QStringLiteral("st_pinad1"), QStringLiteral("Y")}, {QStringLiteral("st_pinad2"), QStringLiteral("Y")}});
        d.h.journal_head(R1, 1, {{QStringLiteral("amount"), dec(k.total)}, {QStringLiteral("currency"), QStringLiteral("EUR")}});
        d.start();
        // allpath() is given the step by its configured name. pinad() needs the whole stay, and
        // going through allpath() lets it see the paths one after the other.
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.pinad()")));
        QCOMPARE(prepayment(d, 1), QString::fromLatin1(k.p1));
        QCOMPARE(prepayment(d, 2), QString::fromLatin1(k.p2));
        QCOMPARE(d.reminders(), QStringLiteral("10:2030-04-11 15:2030-05-27"));
        d.save();
        d.on_head();
        // A second run finds amounts, currencies, dates and reminder rows as they should be and
        // must not write any of them again.
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.pinad()")));
        QVERIFY(!d.pending());
    }
}

void test_hq_upkeep::prepayments_on_the_price_list_road()
{
    os::fixed_clock clock(QDateTime(QDate(2030, 3, 1), QTime(9, 0)));
    // The board's control text names its price list article at positions 97 to 104. Six blanks
    // follow, so text appended to this starts at 111, where the fixed prepayment article stands,
    // with its once-per-stay mark right behind it at 119.
    const QString board = xbase::padr(QString(), 96) + QStringLiteral("BOARD   ") + QString(6, u' ');
    {
        // outside cash program: (40 x 3 x 2 + 40 x 2 x 4) x 50 % = 280.00 in the price's currency
        terms_desk d({{QStringLiteral("nelvpos_st"), QStringLiteral("1")}, {QStringLiteral("tpinad1d"), decimal(30)},
                      {QStringLiteral("termpinad1"), decimal(50)}},
                     {{QStringLiteral("st_pinad1"), QStringLiteral("Y")}, {QStringLiteral("count"), decimal(2)}});
        // The second path follows the first: two nights for four persons after three nights for
        // two. Different figures on both make sure that each path is multiplied by its own nights
        // and persons.
        d.h.path(R1, 2, arrival1.add_days(3), 2, 4, {{QStringLiteral("boardtype"), QStringLiteral("HP")}});
        d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board);
        d.h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("BOARD")},
                                                    {QStringLiteral("pricedate"), ymd(2030, 1, 1)},
                                                    {QStringLiteral("pricea"), dec("40")},
                                                    {QStringLiteral("pricec"), QStringLiteral("CHF")}});
        // A dearer price that takes effect in July, after the stay. The amount stays right only if
        // the price is chosen by its date.
        d.h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("BOARD")},
                                                    {QStringLiteral("pricedate"), ymd(2030, 7, 1)},
                                                    {QStringLiteral("pricea"), dec("99")},
                                                    {QStringLiteral("pricec"), QStringLiteral("CHF")}});
        d.open();
        d.on_path(1);
        // The board type is set before the run, as the board is what leads to the article and its
        // price.
        d.c("s_reser_p").replace(QStringLiteral("boardtype"), QStringLiteral("HP"));
        d.on_head();
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.pinad()")));
        QCOMPARE(prepayment(d, 1), QStringLiteral("280 CHF 2030-05-11"));
    }
    {
        // percentage 0: a fixed prepayment article per person, once per stay ("Y" at 119);
        // the organisation's rule leaves child group 4 out of prepayment 1 only
        terms_desk d({{QStringLiteral("nelvpos_st"), QStringLiteral("0")}, {QStringLiteral("tpinad1d"), decimal(30)},
                      {QStringLiteral("tpinad2d"), decimal(10)}, {QStringLiteral("prepchild4"), QStringLiteral("Y")}},
                     {{QStringLiteral("st_pinad1"), QStringLiteral("Y")}, {QStringLiteral("st_pinad2"), QStringLiteral("Y")}});
        // No percentage is set in this house, so the amounts come from the article FIX even though
        // the house has its own cash desk.
        d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board + QStringLiteral("FIX     Y"));
        d.h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("FIX")},
                                                    {QStringLiteral("pricedate"), ymd(2030, 1, 1)},
                                                    {QStringLiteral("pricea"), dec("20")},
                                                    {QStringLiteral("pricec"), QStringLiteral("EUR")}});
        d.open();
        d.on_path(1);
        d.c("s_reser_p").replace(QStringLiteral("boardtype"), QStringLiteral("HP"));
        // Three persons, one of them in child group 4. Prepayment 1 leaves that child out and is 2
        // x 20 = 40; prepayment 2 counts everybody and is 3 x 20 = 60. The three nights don't
        // matter, as the article is charged once per stay.
        d.c("s_reser_p").replace(QStringLiteral("number"), decimal(3));
        d.c("s_reser_p").replace(QStringLiteral("children4"), decimal(1));
        d.on_head();
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.pinad()")));
        QCOMPARE(prepayment(d, 1), QStringLiteral("40 EUR 2030-05-11"));
        QCOMPARE(prepayment(d, 2), QStringLiteral("60 EUR 2030-05-31"));
    }
}

void test_hq_upkeep::prepayment_sources_and_range_rule()
{
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 1), QTime(9, 0)));
    // The sources are tried in order: a guarantee goes before the guest's own terms, and those
    // before the house's. Its control text has three characters for the days and four for the
    // percentage, first for prepayment 1, then for prepayment 2. So " 45 25%  7 50 " means 45 days
    // and 25 %, then 7 days and 50 %.
    struct c {
        const char* name;
        const char* sw1;
        const char* sw2;
        const char* guarantee;   // control text of code "G", empty = no guarantee
        bool guest_terms;        // the invoice guest's own terms: 20 days, 10 %
        const char* inquiry;
        const char* p1;
        const char* p2;
    } const cases[] = {
        {"house terms", "Y", "Y", "", false, "2030-01-01", "30 EUR 2030-05-11", "70 EUR 2030-05-31"},
        {"guest terms", "Y", "Y", "", true, "2030-01-01", "10 EUR 2030-05-21", "90 EUR 2030-05-21"},
        // the guarantee's percentages stand in four characters, "%" behind them
        {"guarantee", "Y", "Y", " 45 25%  7 50 ", false, "2030-01-01", "25 EUR 2030-04-26", "50 EUR 2030-06-03"},
        {"guarantee without prepayment 2", "Y", "Y", " 45 25%  7 0  ", false, "2030-01-01", "25 EUR 2030-04-26", "0 EUR -"},
        {"days from today", "Y", "Y", "-5  40 ", false, "2030-01-01", "40 EUR 2030-05-06", "0 EUR -"},
        {"never before the inquiry", "Y", "Y", "", false, "2030-05-20", "30 EUR 2030-05-20", "70 EUR 2030-05-31"},
        // range rule: 3 days after the due date lies past arrival; 7 + 14 days past prepayment 2
        // (as stored when prepayment 1 is tested: the second run clears it)
        {"range against arrival", "Y", "3", " 45 25%  2 50 ", false, "2030-01-01", "25 EUR 2030-04-26", "0 EUR -"},
        {"range against prepayment 2", "7", "Y", " 45 25% 30 50 ", false, "2030-01-01", "0 EUR -", "50 EUR 2030-05-11"},
        {"no switch", " ", " ", "", false, "2030-01-01", "0  -", "0  -"},
    };
    for (const c& k : cases) {
        // The house asks for 30 % at 30 days and 70 % at 10 days before arrival, which gives 11
        // and 31 May. A switch that holds a digit instead of Y turns on the range rule with that
        // number of days.
        terms_desk d({{QStringLiteral("nelvpos_st"), QStringLiteral("0")}, {QStringLiteral("term_st"), QStringLiteral("Y")},
                      {QStringLiteral("tpinad1d"), decimal(30)}, {QStringLiteral("termpinad1"), decimal(30)},
                      {QStringLiteral("tpinad2d"), decimal(10)}, {QStringLiteral("termpinad2"), decimal(70)}},
                     {{QStringLiteral("st_pinad1"), QString::fromLatin1(k.sw1)}, {QStringLiteral("st_pinad2"), QString::fromLatin1(k.sw2)},
                      {QStringLiteral("guarantee"), QString::fromLatin1(k.guarantee).isEmpty() ? QString() : QStringLiteral("G")},
                      {QStringLiteral("guest_i"), house_fixture::guest_no(7)},
                      {QStringLiteral("inquiry"), xbase::date::from_qdate(QDate::fromString(QString::fromLatin1(k.inquiry), Qt::ISODate))}});
        // Without a control text no code is added, and the reservation's guarantee field is blank
        // as well.
        if (*k.guarantee)
            d.h.code(QStringLiteral("guarantee"), QStringLiteral("G"), QString::fromLatin1(k.guarantee));
        // The guest has terms in all cases, and termch tells whether they count. Both are due 20
        // days before arrival, on 21 May.
        d.h.guest(house_fixture::guest_no(7), QStringLiteral("A"),
                  {{QStringLiteral("termch"), k.guest_terms}, {QStringLiteral("tpinad1d"), decimal(20)},
                   {QStringLiteral("termpinad1"), decimal(10)}, {QStringLiteral("tpinad2d"), decimal(20)},
                   {QStringLiteral("termpinad2"), decimal(90)}});
        // With a total of 100.00 each amount equals its percentage, so the expected texts show
        // directly which source was used.
        d.h.journal_head(R1, 1, {{QStringLiteral("amount"), dec("100.00")}, {QStringLiteral("currency"), QStringLiteral("EUR")}});
        d.start();
        // Two runs are needed because prepayment 1 is tested against the stored date of prepayment
        // 2, which is still empty the first time. In the range case 26 April plus 21 days is 17
        // May, past 11 May, so the second run clears prepayment 1.
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.pinad()")));
        d.on_head();
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.pinad()")));
        QCOMPARE(prepayment(d, 1) + QStringLiteral(" | ") + prepayment(d, 2),
                 QString::fromLatin1(k.p1) + QStringLiteral(" | ") + QString::fromLatin1(k.p2));
    }
}

// The third prepayment, switched by the reservation type's control position 46: on the
// invoice road of a house with its own desk only; a house linked to the outside cash
// program gets no amount, even for a locked one.
void test_hq_upkeep::third_prepayment()
{
    os::fixed_clock clock(QDateTime(QDate(2030, 3, 1), QTime(9, 0)));
    // The same reservation is calculated once with the house's own desk and once with the outside
    // cash program. Only the first may charge a third prepayment.
    for (const char* desk_mode : {"0", "1"}) {
        // The third prepayment starts out locked, with an amount of 99 and the date 1 June. Five
        // days before arrival would be 5 June, so the expected date shows that the lock held.
        terms_desk d({{QStringLiteral("nelvpos_st"), QString::fromLatin1(desk_mode)}, {QStringLiteral("term_st"), QStringLiteral("Y")},
                      {QStringLiteral("tpinad1d"), decimal(60)}, {QStringLiteral("termpinad1"), decimal(20)},
                      {QStringLiteral("tpinad2d"), decimal(30)}, {QStringLiteral("termpinad2"), decimal(30)},
                      {QStringLiteral("tpinad3d"), decimal(5)}, {QStringLiteral("termpinad3"), decimal(10)}},
                     {{QStringLiteral("st_pinad1"), QStringLiteral("Y")}, {QStringLiteral("st_pinad2"), QStringLiteral("Y")},
                      {QStringLiteral("pinad3"), dec("99")}, {QStringLiteral("pinad3l"), true}, {QStringLiteral("pinad3d"), ymd(2030, 6, 1)}});
        d.h.code(QStringLiteral("regcode"), QStringLiteral("01"), QString(45, u' ') + u'Y');
        d.h.journal_head(R1, 1, {{QStringLiteral("amount"), dec("200.00")}, {QStringLiteral("currency"), QStringLiteral("EUR")}});
        d.start();
        QVERIFY(d.hq->allpath(QStringLiteral("THIS.pinad()")));
        // The lock covers the date but not the amount: 99 is replaced by 10 % of 200.00, which is
        // 20. The other two are 20 % and 30 % of the same total.
        if (*desk_mode == '0') {
            QCOMPARE(prepayment(d, 1) + u'|' + prepayment(d, 2) + u'|' + prepayment(d, 3),
                     QStringLiteral("40 EUR 2030-04-11|60 EUR 2030-05-11|20 EUR 2030-06-01"));  // the locked date stays
        } else {
            QCOMPARE(prepayment(d, 3), QStringLiteral("0  2030-06-01"));
        }
        // The last 13 characters are exactly one entry, two for the type, a colon and ten for the
        // date. Type 17 is the last in key order here, and its row is kept with or without an
        // amount.
        QCOMPARE(d.reminders().right(13), QStringLiteral("17:2030-06-01"));
    }
}

// --- price records ----------------------------------------------------------------------------------

namespace {

// The reservation's price records: "item/order article price currency info" in item order.
QString price_records(desk& d)
{
    // All six values go into one arg() call, so a percent sign within a value, such as the info
    // "50%", can't be taken for a placeholder. Empty fields leave double blanks in the result, and
    // no records give an empty text.
    QStringList out;
    db::cursor& pr = d.c("s_reser_pr");
    pr.set_order(QStringLiteral("lkey"));
    if (pr.seek(d.key(R1)))
        for (; !pr.eof() && pr.key_value().text().startsWith(d.key(R1)); pr.skip())
            out << QStringLiteral("%1/%2 %3 %4 %5 %6")
                       .arg(num(pr.get(QStringLiteral("itemid")).number()), num(pr.get(QStringLiteral("prorder")).number()),
                            xbase::rtrim(pr.get(QStringLiteral("article")).text()), num(pr.get(QStringLiteral("pricea")).number()),
                            xbase::rtrim(pr.get(QStringLiteral("pricec")).text()), xbase::rtrim(pr.get(QStringLiteral("info")).text()));
    return out.join(QStringLiteral("; "));
}

}  // namespace

void test_hq_upkeep::price_row_step()
{
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 1), QTime(9, 0)));
    terms_desk d;
    d.start();
    db::cursor& pr = d.c("s_reser_pr");
    // The third argument sets the order number. 0 uses the new item number, so the first record
    // gets 1/1; a negative value gives 0, and a positive one is taken as it is, here 7. Item
    // numbers go on counting whatever the order is.
    QCOMPARE(engines::reservation::popup013_2(d.head(), pr, 0), 2);
    QCOMPARE(engines::reservation::popup013_2(d.head(), pr, -1), 2);
    QCOMPARE(engines::reservation::popup013_2(d.head(), pr, 7), 2);
    QCOMPARE(num(pr.get(QStringLiteral("itemid")).number()), QStringLiteral("3"));  // the new record is current
    // The time stamp can be compared exactly because the clock is fixed; with a running clock the
    // two readings could differ.
    QCOMPARE(pr.get(QStringLiteral("wdate")).as_datetime(), os::clock::now_value());
    QCOMPARE(price_records(d), QStringLiteral("1/1  0  ; 2/0  0  ; 3/7  0  "));
}

void test_hq_upkeep::cancellation_fee_by_tier_data()
{
    QTest::addColumn<int>("before");    // cancellation days before arrival
    QTest::addColumn<QString>("want");
    // tiers 30 days 20 %, 14 days 50 %, 3 days 90 %
    QTest::newRow("tier 2") << 10 << "1/0 FEE2 177.78 EUR 50%";
    // A tier applies from its day on until the next one begins. Two days before arrival lies
    // within the last, and 90 % of 355.55 is 319.995, rounded to 320. In the same way 50 % is
    // 177.775 and becomes 177.78.
    QTest::newRow("tier 3") << 2 << "1/0 FEE3 320 EUR 90%";
    // At 40 days the first tier, at 30, has not begun, so no record is made at all, not even one
    // with a zero amount.
    QTest::newRow("before every tier") << 40 << "";
}

void test_hq_upkeep::cancellation_fee_by_tier()
{
    QFETCH(int, before);
    QFETCH(QString, want);
    terms_desk d({}, {{QStringLiteral("st_invoice"), QStringLiteral("S")}, {QStringLiteral("guarantee"), QStringLiteral("G")},
                      {QStringLiteral("bvalue"), dec("355.55")}, {QStringLiteral("cancelled"), arrival1.add_days(-before)},
                      {QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1, 14)}});
    // Each tier takes four characters, two for the days and two for the percentage. Tier 1 stands
    // at 41, tiers 2 and 3 together from 139. The blank in " 390" belongs to the days: 3 days, 90
    // %.
    const QString tiers = QString(40, u' ') + QStringLiteral("3020") + QString(94, u' ') + QStringLiteral("1450") + QStringLiteral(" 390");
    d.h.code(QStringLiteral("guarantee"), QStringLiteral("G"), tiers);
    // The fee article is looked up by reservation type and tier number, so each tier has an
    // article of its own. The article in the record thus proves which tier was chosen.
    for (int t = 1; t <= 4; ++t)
        d.h.code(QStringLiteral("cancelfee"), QStringLiteral("01 %1").arg(t), QStringLiteral("FEE%1").arg(t));
    d.start();
    d.hq->pricelist();
    QCOMPARE(price_records(d), want);
    // once there, the record stays as it is
    d.hq->pricelist();
    // pricelist() runs again whenever the reservation is worked on. It must neither add a second
    // fee nor change the one that is there.
    QCOMPARE(price_records(d), want);
}

void test_hq_upkeep::cancellation_fee_by_free_days_data()
{
    // Cancelling is free up to the given number of days before arrival, and on the last free day
    // until 18:00. The fee is 15 % of 355.55, which is 53.3325 and rounds to 53.33.
    QTest::addColumn<int>("weeks");      // the reservation's free-cancellation days
    QTest::addColumn<int>("before");     // cancellation days before arrival
    QTest::addColumn<int>("hour");
    QTest::addColumn<bool>("stored");    // a stored reservation switched to the voiding type
    QTest::addColumn<QString>("want");
    QTest::newRow("free") << 7 << 7 << 9 << true << "";
    // One day later than the seven agreed, so the fee applies although it is morning: the hour
    // matters on the last day only.
    QTest::newRow("charged") << 7 << 6 << 9 << true << "1/0 FEE 53.33 EUR 15%";
    QTest::newRow("arrival day before 18:00") << 0 << 0 << 17 << true << "";
    QTest::newRow("arrival day at 18:00") << 0 << 0 << 18 << true << "1/0 FEE 53.33 EUR 15%";
    QTest::newRow("day before, one day's grace, 18:00") << 1 << 1 << 19 << true << "1/0 FEE 53.33 EUR 15%";
    // A reservation that is entered with the voiding type straight away was never booked, so
    // nothing is due, even at an hour when a stored one would pay.
    QTest::newRow("new reservation at 18:00") << 0 << 0 << 18 << false << "";
}

void test_hq_upkeep::cancellation_fee_by_free_days()
{
    QFETCH(int, weeks);
    QFETCH(int, before);
    QFETCH(int, hour);
    QFETCH(bool, stored);
    QFETCH(QString, want);
    // The clock is set to the day of the cancellation at five past the hour, so "18" is already
    // after the limit. The engine takes the hour from here, as the reservation holds only the
    // date.
    os::fixed_clock clock(QDateTime(arrival1.add_days(-before).to_qdate(), QTime(hour, 5)));
    const fixtures::row head{{QStringLiteral("bvalue"), dec("355.55")}, {QStringLiteral("cancelw"), decimal(weeks)}};
    terms_desk d({}, head, stored);
    // This article is stored for the type alone, without a tier number. The reservation has no
    // guarantee with tiers, so the percentage comes from the default in the c_check record below.
    d.h.code(QStringLiteral("cancelfee"), QStringLiteral("09"), QStringLiteral("FEE"));
    d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("field"), QStringLiteral("cancelfee")}, {QStringLiteral("checktype"), QStringLiteral("CB")},
                                           {QStringLiteral("ndefault"), dec("15")}});
    // start() can't be used here, as it would look for a reservation that one of the data rows has
    // not stored.
    d.open();
    if (stored) {
        d.on_head();
    } else {
        // the reservation is being added in this edit
        d.head().append();
        // The appended record gets the same fields as a stored one would, followed by the key
        // fields and the arrival, which the fixture otherwise supplies. The path seeded by the
        // constructor fits this identity.
        for (const auto& [f, v] : head)
            d.head().replace(f, v);
        d.head().replace(QStringLiteral("org"), d.h.org());
        d.head().replace(QStringLiteral("firm"), d.h.firm());
        d.head().replace(QStringLiteral("ident"), house_fixture::ident(R1));
        d.head().replace(QStringLiteral("arrival"), xbase::datetime::from_parts(arrival1, 14));
    }
    // The type is changed after the record was loaded or appended. That difference from the stored
    // type is how a booking being voided is told from a new record.
    d.head().replace(QStringLiteral("regcode"), QStringLiteral("09"));
    d.head().replace(QStringLiteral("st_invoice"), QStringLiteral("S"));
    d.head().replace(QStringLiteral("cancelled"), os::clock::today());
    d.hq->pricelist();
    QCOMPARE(price_records(d), want);
}

void test_hq_upkeep::default_price_records()
{
    terms_desk d;
    // The control text holds the article in its first eight characters, then its text. Position 49
    // starts the billing part: two characters for billit, here "01", and six for billtimes in
    // hundredths, so 000150 is 1.5.
    d.h.code(QStringLiteral("regcode_ar"), QStringLiteral("01 00001"), xbase::padr(QStringLiteral("TOWEL   Towels"), 48) + QStringLiteral("01000150"));
    // A control text with only an article is valid; text and billing fields then stay empty.
    d.h.code(QStringLiteral("regcode_ar"), QStringLiteral("01 00002"), QStringLiteral("PARKING"));
    // Belongs to another reservation type and must not appear. The first two characters of the key
    // select the type, the digits behind them the order.
    d.h.code(QStringLiteral("regcode_ar"), QStringLiteral("02 00001"), QStringLiteral("OTHER"));
    d.start();
    d.hq->pricelist();
    QCOMPARE(price_records(d), QStringLiteral("1/1 TOWEL 0  Towels; 2/2 PARKING 0  "));
    db::cursor& pr = d.c("s_reser_pr");
    pr.set_order(QStringLiteral("lkey"));
    // Goes back to the first record, TOWEL, since price_records() has run past the end of the
    // reservation's records.
    QVERIFY(pr.seek(d.key(R1)));
    QCOMPARE(num(pr.get(QStringLiteral("billtimes")).number()), QStringLiteral("1.5"));
    QCOMPARE(pr.get(QStringLiteral("billit")).text(), QStringLiteral("01"));
    QCOMPARE(pr.get(QStringLiteral("user")).text(), framework::g().user.g_user);
    // a reservation with records gets no more
    d.hq->pricelist();
    // One existing record is enough to stop the defaults. A user who has removed or changed one of
    // them doesn't get it back with the next run.
    QCOMPARE(price_records(d), QStringLiteral("1/1 TOWEL 0  Towels; 2/2 PARKING 0  "));
}

// --- time slots and attraction events --------------------------------------------------------

void test_hq_upkeep::time_slots_data()
{
    // A start belongs to the last slot that has begun, an end to the slot it closes. So 10:00 is
    // slot 2 as a start but slot 1 as an end, and an event from 08:00 to 10:00 takes up slot 1
    // only. Empty and 00:00 mean no time and give the whole range, 0 to 25.
    QTest::addColumn<QString>("list");  // control of code getslot, "-" none
    QTest::addColumn<QString>("starts");
    QTest::addColumn<QString>("ends");
    const char* six = ",08:00,10:00,12:00,14:00,16:00,18:00,";
    // times: empty, 00:00, 07:30, 08:00, 08:01, 09:59, 10:00, 18:00, 18:01, 21:00
    QTest::newRow("six slots") << six << "0 0 1 1 1 1 2 6 6 6" << "25 25 0 0 1 1 1 5 25 25";
    // The outer commas are optional; the result must not shift by one slot when they are left out.
    QTest::newRow("without the outer commas") << "08:00,10:00,12:00,14:00,16:00,18:00" << "0 0 1 1 1 1 2 6 6 6"
                                              << "25 25 0 0 1 1 1 5 25 25";
    // Without a list any real start falls into slot 1 and any end is open, which is 25.
    QTest::newRow("no list") << "-" << "0 0 1 1 1 1 1 1 1 1" << "25 25 25 25 25 25 25 25 25 25";
}

void test_hq_upkeep::time_slots()
{
    QFETCH(QString, list);
    QFETCH(QString, starts);
    QFETCH(QString, ends);
    desk d;
    if (list != u"-")
        d.h.code(QStringLiteral("getslot"), QStringLiteral(" "), list);
    d.open();
    QStringList s, e;
    // The times are chosen around the borders: just before, on and after a slot's beginning, and
    // beyond the last one. A start at 07:30, ahead of the first slot, still gives 1, while an end
    // at that time gives 0.
    for (const char* t : {"", "00:00", "07:30", "08:00", "08:01", "09:59", "10:00", "18:00", "18:01", "21:00"}) {
        s << QString::number(d.hq->getslotstart(QString::fromLatin1(t)));
        e << QString::number(d.hq->getslotend(QString::fromLatin1(t)));
    }
    QCOMPARE(s.join(u' '), starts);
    QCOMPARE(e.join(u' '), ends);
    // the list is read once, while the engine lives
    if (list != u"-") {
        // The code is deleted directly in the database, behind the engine's back. 10:00 still
        // gives slot 2, which without a list would be 1, so the answer comes from the list already
        // read.
        d.h.raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_code WHERE field = 'getslot'"));
        QCOMPARE(d.hq->getslotstart(QStringLiteral("10:00")), 2);
    }
}

namespace {

// The path's meal events: "dd:attraction x participants (day, attrpos)".
QString events_of(desk& d)
{
    // The key of an event differs from that of a board row: an R stands between house and
    // reservation number. The day in brackets counts from the arrival, starting with 0, and
    // attrpos from 1.
    QStringList out;
    db::cursor& ev = d.c("s_attrevent");
    ev.set_order(QStringLiteral("lkey"));
    const QString k = d.h.org() + d.h.firm() + u'R' + house_fixture::ident(R1) + P1;
    if (ev.seek(k))
        for (; !ev.eof() && ev.key_value().text().startsWith(k); ev.skip())
            out << QStringLiteral("%1:%2x%3(%4,%5)")
                       .arg(ev.day(QStringLiteral("regdate")).to_qdate().day())
                       .arg(xbase::rtrim(ev.get(QStringLiteral("attract")).text()), num(ev.get(QStringLiteral("numberat")).number()),
                            num(ev.get(QStringLiteral("day")).number()), num(ev.get(QStringLiteral("attrpos")).number()));
    return out.join(u' ');
}

}  // namespace

void test_hq_upkeep::events_follow_the_meals()
{
    board_desk d(3, 12, {{QStringLiteral("board1"), decimal(2)}});
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   2")));
    // two attractions on dinner: the lower code wins; a disabled one on breakfast gets none
    for (const auto& [code, slot, disable] : {std::tuple{"SHOW", "6", ""}, std::tuple{"BAND", "6", ""}, std::tuple{"WALK", "2", "Y"}})
        d.h.insert(QStringLiteral("s_attract"), {{QStringLiteral("attract"), QString::fromLatin1(code)},
                                                  {QStringLiteral("boardslot"), QString::fromLatin1(slot)},
                                                  {QStringLiteral("disable"), QString::fromLatin1(disable)},
                                                  {QStringLiteral("btime"), xbase::datetime::from_parts(arrival1, 20)}});
    d.start();
    // The events are derived from the meal counts on the board rows, so the rows have to be filled
    // before attrboard() runs.
    QVERIFY(d.build());
    d.hq->attrboard();
    // participants: the dinners of the main and the special rows of each day
    QCOMPARE(events_of(d), QStringLiteral("10:BANDx12(0,1) 11:BANDx12(1,2) 12:BANDx12(2,3)"));
    d.save();
    // unchanged meals: nothing written
    d.on_path(1);
    // The events found already agree with the meals. They have to be recognised and left alone,
    // not deleted and made again.
    d.hq->attrboard();
    QVERIFY(!d.pending());
    // a diet row alone does not decide: 10 dinners, 2 of them special
    d.on_path(1);
    d.path_set("number", decimal(10));
    // Mode G takes the two guests who left off the persons with board, from 12 to 10. That leaves
    // 8 main and 2 special dinners a day.
    QVERIFY(d.hq->boardcreate(QStringLiteral("G")));
    d.set(12, "quantity6", decimal(0));
    d.set(12, "quantity6", decimal(0), QStringLiteral("0002"));
    d.on_path(1);
    // With both rows of the 12th at zero nobody has dinner there, so the event of that day goes,
    // and the other two keep their numbers.
    d.hq->attrboard();
    QCOMPARE(events_of(d), QStringLiteral("10:BANDx10(0,1) 11:BANDx10(1,2)"));
    d.set(11, "quantity6", decimal(0));
    d.on_path(1);
    d.hq->attrboard();
    // Only the main dinners of the 11th are gone. The two special dinners still count, so the
    // event stays with two participants.
    QCOMPARE(events_of(d), QStringLiteral("10:BANDx10(0,1) 11:BANDx2(1,2)"));
    // no attraction on any meal: nothing changes
    board_desk e(2, 4);
    e.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    e.start();
    QVERIFY(e.build());
    e.hq->attrboard();
    QCOMPARE(events_of(e), QString());
}

void test_hq_upkeep::events_move_with_the_arrival()
{
    board_desk d(2, 4);
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    d.h.insert(QStringLiteral("s_attract"), {{QStringLiteral("attract"), QStringLiteral("SHOW")}, {QStringLiteral("boardslot"), QStringLiteral("6")}});
    d.start();
    QVERIFY(d.build());
    d.hq->attrboard();
    QCOMPARE(events_of(d), QStringLiteral("10:SHOWx4(0,1) 11:SHOWx4(1,2)"));
    d.path_set("arrival", xbase::datetime::from_parts(arrival1.add_days(5), 14));
    // Each event keeps its day number, and its date is worked out again as arrival plus that
    // number: days 0 and 1 become 15 and 16 June. Participants and order are not touched.
    d.hq->attrevents();
    QCOMPARE(events_of(d), QStringLiteral("15:SHOWx4(0,1) 16:SHOWx4(1,2)"));
    d.edit = false;
    d.on_path(1);
    d.path_set("arrival", xbase::datetime::from_parts(arrival1, 14));
    // Outside an edit the events stay on the 15th and 16th although the path's arrival has been
    // set back to the 10th.
    d.hq->attrevents();
    QCOMPARE(events_of(d), QStringLiteral("15:SHOWx4(0,1) 16:SHOWx4(1,2)"));
}

// --- package fitting -----------------------------------------------------------------------------

void test_hq_upkeep::package_nights_data()
{
    // 0 in the three number columns means that the package sets no such limit. In the wanted text
    // a P at the end stands for a warning to the user, given only when the stay was changed.
    QTest::addColumn<int>("fix");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<QString>("addday");
    QTest::addColumn<int>("nights");   // from Monday 2030-06-10
    QTest::addColumn<QString>("want"); // nights, arrival day, departure day, warned
    QTest::newRow("multiple of 7 from 3") << 7 << 0 << 0 << "" << "" << 3 << "7 10 17 P";
    // The stay goes to the nearest multiple: 11 / 7 is 1.57 and becomes two weeks, while 10
    // nights, at 1.43, become one. Three nights would round to none, but one full package is the
    // least.
    QTest::newRow("multiple of 7 from 11") << 7 << 0 << 0 << "" << "" << 11 << "14 10 24 P";
    QTest::newRow("multiple of 7 from 10") << 7 << 0 << 0 << "" << "" << 10 << "7 10 17 P";
    // 3 / 2 is 1.5, exactly in between, and goes up to 4 nights.
    QTest::newRow("half rounds up") << 2 << 0 << 0 << "" << "" << 3 << "4 10 14 P";
    QTest::newRow("below the least") << 0 << 3 << 5 << "" << "" << 2 << "3 10 13 P";
    QTest::newRow("above the most") << 0 << 3 << 5 << "" << "" << 6 << "5 10 15 P";
    QTest::newRow("allowed") << 0 << 3 << 5 << "" << "" << 4 << "4 10 14 ";
    // The arrival moves forward from Monday the 10th to the next Saturday, the 15th, and the
    // departure moves along, so the two nights stay two.
    QTest::newRow("to Saturday") << 0 << 0 << 0 << "6" << "" << 2 << "2 15 17 P";
    // A package with an article for additional days accepts any arrival day, so neither the dates
    // nor the user are bothered.
    QTest::newRow("additional days keep the arrival") << 0 << 0 << 0 << "6" << "EXTRA" << 2 << "2 10 12 ";
    QTest::newRow("the right weekday") << 0 << 0 << 0 << "1" << "" << 2 << "2 10 12 ";
    // Weekdays run from 1 for Monday to 7. A value beyond that must be ignored; a search for a
    // matching day would find none.
    QTest::newRow("no such weekday") << 0 << 0 << 0 << "8" << "" << 2 << "2 10 12 ";
}

void test_hq_upkeep::package_nights()
{
    QFETCH(int, fix);
    QFETCH(int, least);
    QFETCH(int, most);
    QFETCH(QString, weekday);
    QFETCH(QString, addday);
    QFETCH(int, nights);
    QFETCH(QString, want);
    board_desk d(nights, 2);
    d.h.article(QStringLiteral("PACK"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("incfix"), decimal(fix)},
                                         {QStringLiteral("incmin"), decimal(least)}, {QStringLiteral("incmax"), decimal(most)},
                                         {QStringLiteral("weekday"), weekday}, {QStringLiteral("addday"), addday}});
    d.start();
    // inclnights() reads the package from the current s_incl record, so a caller has to find it
    // first.
    QVERIFY(d.c("s_incl").seek(d.h.org() + d.h.firm() + QStringLiteral("PACK")));
    QString warnings;
    d.hq->inclnights(warnings);
    db::cursor& p = d.c("s_reser_p");
    const xbase::datetime a = p.get(QStringLiteral("arrival")).as_datetime(), dep = p.get(QStringLiteral("departure")).as_datetime();
    // The arrival and departure days are compared together with the nights, as all three are
    // stored and must agree after the fitting.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(num(p.get(QStringLiteral("nights")).number())).arg(a.to_date().to_qdate().day())
                 .arg(dep.to_date().to_qdate().day()).arg(warnings.isEmpty() ? QString() : QStringLiteral("P")),
             want);
    // times of day are kept
    QCOMPARE(a.seconds_of_day(), 14 * 3600);
    // The days are moved by whole days, so the departure is still at 10:00 and the arrival at
    // 14:00.
    QCOMPARE(dep.seconds_of_day(), 10 * 3600);
    if (!warnings.isEmpty())
        QCOMPARE(warnings, QStringLiteral("Stay fitted to the package 1\r\n"));
}

void test_hq_upkeep::package_board()
{
    board_desk d(4, 2);
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    // The package lists one board of two characters per night: FB, HP, blank, VP. The blank keeps
    // its place in the text, or VP would slip from the fourth night to the third.
    d.h.article(QStringLiteral("PACK"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("boardtype"), QStringLiteral("FBHP  VP")},
                                         {QStringLiteral("boardstart"), QStringLiteral("2")}});
    d.h.article(QStringLiteral("SAME"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("boardtype"), QStringLiteral("HP")}});
    d.start();
    QVERIFY(d.build());
    QVERIFY(d.c("s_incl").seek(d.h.org() + d.h.firm() + QStringLiteral("PACK")));
    QString warnings;
    // The package's first board becomes the path's, so the blank third night takes FB and not the
    // HP the path had before. This is why the path has to be changed ahead of the rows.
    d.hq->inclboard(warnings);
    QCOMPARE(warnings, QStringLiteral("Board taken from the package 1\r\n"));  // the seeded text
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("boardtype")).text(), QStringLiteral("FB"));
    QCOMPARE(d.c("s_reser_p").get(QStringLiteral("boardstart")).text(), QStringLiteral("2"));
    // night 1 the path's board, night 3 blank in the package: the path's too; departure untouched
    QStringList days;
    for (int day = 10; day <= 14; ++day)
        days << d.at(day, "boardtype").text();
    QCOMPARE(days.join(u','), QStringLiteral("FB,HP,FB,VP,  "));
    // the quick reservation's row: no path number, no board rows
    warnings.clear();
    QVERIFY(d.c("s_incl").seek(d.h.org() + d.h.firm() + QStringLiteral("SAME")));
    d.on_path(1);
    // The path already has the board of this package and no first meal, just like the package. As
    // nothing changes, the user gets no message.
    d.path_set("boardtype", QStringLiteral("HP"));
    d.path_set("boardstart", QStringLiteral(" "));
    d.hq->inclboard(warnings);
    QCOMPARE(warnings, QString());
}

// A package of three nights' boards on the second path of a reservation: its nights are
// counted from its own arrival.
void test_hq_upkeep::package_board_of_a_later_path()
{
    board_desk d(2, 2, {}, {{QStringLiteral("count"), decimal(2)}});
    d.h.path(R1, 2, arrival1.add_days(2), 3, 2, {{QStringLiteral("boardtype"), QStringLiteral("HP")}});
    d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
    d.h.article(QStringLiteral("PACK"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("boardtype"), QStringLiteral("FBHPVP")}});
    d.start();
    // Runs both steps on each path in turn, so that the second path has its rows before the
    // package is applied to it.
    QVERIFY(d.hq->allpath(QStringLiteral("THIS.boardrecords()"), QStringLiteral("THIS.boardcreate()")));
    QVERIFY(d.c("s_incl").seek(d.h.org() + d.h.firm() + QStringLiteral("PACK")));
    // Path 2 arrives on 12 June, and that is night 1 of its package. Counted from the
    // reservation's arrival on the 10th, it would be the third night and get VP instead of FB.
    d.on_path(2);
    QString warnings;
    d.hq->inclboard(warnings);
    QStringList days;
    db::cursor& bo = d.bo();
    // Rows of the second path only: the path number is part of the key, so the first path's row
    // for 12 June, its departure day, is not mixed in.
    const QString k = d.key(R1) + QStringLiteral("  2");
    QVERIFY(bo.seek(k));
    for (; !bo.eof() && bo.key_value().text().startsWith(k); bo.skip())
        days << QString::number(bo.get(QStringLiteral("regdate")).as_date().to_qdate().day()) + u':'
                    + bo.get(QStringLiteral("boardtype")).text();
    QCOMPARE(days.join(u' '), QStringLiteral("12:FB 13:HP 14:VP 15:  "));
    // the first path keeps its board
    QCOMPARE(d.at(10, "boardtype").text(), QStringLiteral("HP"));
}

// The steps of a pass written as code and the names configuration calls them by do the same
// work: the makers of the steps that take arguments (board modes, package fittings) run what
// their names run, on every path.
void test_hq_upkeep::typed_steps_run_as_their_names()
{
    using step = f_hq::path_step;
    // One pass in both forms: as a function that hands typed steps to allpath(), and as the texts
    // configuration would use. Keeping them side by side makes it plain that their steps and order
    // must correspond.
    struct pass_case {
        const char* what;
        std::function<bool(f_hq&)> typed;
        QStringList named;
    };
    // Steps without arguments are passed as member function pointers, those with arguments through
    // the makers of path_step. The cases cover the default mode, modes A and B and both package
    // fittings.
    const pass_case cases[] = {
        {"board rows", [](f_hq& e) { return e.allpath({&f_hq::boardrecords, step::boardcreate()}); },
         {QStringLiteral("THIS.boardrecords()"), QStringLiteral("THIS.boardcreate()")}},
        {"package board over the stay",
         [](f_hq& e) { return e.allpath({&f_hq::arrdep, step::inclboard(), step::boardcreate(QStringLiteral("B"))}); },
         {QStringLiteral("THIS.arrdep()"), QStringLiteral("THIS.inclboard()"), QStringLiteral("THIS.boardcreate('B')")}},
        {"package board, mode A", [](f_hq& e) { return e.allpath({step::inclboard(), step::boardcreate(QStringLiteral("A"))}); },
         {QStringLiteral("THIS.inclboard()"), QStringLiteral("THIS.boardcreate('A')")}},
        {"package nights",
         [](f_hq& e) { return e.allpath({step::inclnights(), &f_hq::boardrecords, step::boardcreate()}); },
         {QStringLiteral("THIS.inclnights()"), QStringLiteral("THIS.boardrecords()"), QStringLiteral("THIS.boardcreate()")}},
    };
    for (const pass_case& c : cases) {
        QString outcome[2];
        // Each form gets a desk of its own with the same data. A second pass on the first desk
        // would start from fitted paths and filled rows and so prove little.
        for (int named = 0; named < 2; ++named) {
            board_desk d(2, 2, {}, {{QStringLiteral("count"), decimal(2)}});
            d.h.path(R1, 2, arrival1.add_days(2), 3, 2, {{QStringLiteral("boardtype"), QStringLiteral("VP")}});
            d.h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 1   1")));
            d.h.code(QStringLiteral("boardtype"), QStringLiteral("VP"), board_control(QStringLiteral(" 111 1")));
            // A least stay of 4 nights changes both paths, which have 2 and 3. The case for
            // package nights thus has something to fit on each of them.
            d.h.article(QStringLiteral("PACK"), {{QStringLiteral("st_incl"), QStringLiteral("Y")},
                                                 {QStringLiteral("boardtype"), QStringLiteral("FBHPVP")},
                                                 {QStringLiteral("incmin"), decimal(4)}});
            d.start();
            // the paths' board rows stand, as in an edit
            QVERIFY(d.hq->allpath({&f_hq::boardrecords, step::boardcreate()}));
            QVERIFY(d.c("s_incl").seek(d.h.org() + d.h.firm() + QStringLiteral("PACK")));
            // The engine collects the messages of the package steps here. Emptying it just before
            // the pass leaves only those of the form being tested.
            d.hq->w_incerrorm.clear();
            // value() gives an empty text for an index beyond the list, so a pass of two steps
            // simply hands over an empty third one.
            const bool ran = named ? d.hq->allpath(c.named.value(0), c.named.value(1), c.named.value(2)) : c.typed(*d.hq);
            QVERIFY2(ran, qPrintable(QString::fromLatin1(c.what) + u' ' + d.hq->last_error()));
            QStringList rows;
            db::cursor& bo = d.bo();
            bo.set_order(QStringLiteral("lkey"));
            // The key is used without a path number, so this scan takes in the rows of both paths,
            // and each line begins with its path.
            if (bo.seek(d.key(R1)))
                for (; !bo.eof() && bo.key_value().text().startsWith(d.key(R1)); bo.skip()) {
                    QString row = xbase::to_text(bo.get(QStringLiteral("pos"))) + u'/' +
                                  QString::number(bo.get(QStringLiteral("regdate")).as_date().to_qdate().day()) + u':' +
                                  bo.get(QStringLiteral("boardtype")).text();
                    for (int slot = 1; slot <= 6; ++slot)
                        row += u' ' + bo.get(QStringLiteral("type%1").arg(slot)).text().trimmed() + u'x' +
                               xbase::to_text(bo.get(QStringLiteral("quantity%1").arg(slot)));
                    rows << row;
                }
            // Two empty results would be equal as well, so the comparison counts only once rows
            // are known to exist.
            QVERIFY2(!rows.isEmpty(), c.what);
            for (int path = 1; path <= 2; ++path) {
                // The nights are on the path and not on its rows, so they are added here to make a
                // change by the package visible.
                d.on_path(path);
                rows << QStringLiteral("path %1: %2 nights").arg(path).arg(xbase::to_text(d.c("s_reser_p").get(QStringLiteral("nights"))));
            }
            outcome[named] = rows.join(u'\n') + QStringLiteral("\nwarnings: ") + d.hq->w_incerrorm;
        }
        // Rows, nights and messages are compared as one text. Both versions are printed on
        // failure, so the line that differs can be found without running the test again.
        QVERIFY2(outcome[0] == outcome[1], qPrintable(QString::fromLatin1(c.what) + QStringLiteral(":\n") + outcome[0] +
                                                      QStringLiteral("\n--- by name:\n") + outcome[1]));
    }
}

// The tests need no windows, so this main function creates a plain core application and runs
// without a display. The class is declared in a source file, which is why its generated moc code
// has to be included after it.
QTEST_GUILESS_MAIN(test_hq_upkeep)
#include "test_hq_upkeep.moc"
