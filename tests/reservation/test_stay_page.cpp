// The stay page of the reservation form on a small host form: persons and beds by house
// mode, the gender groups, the stay dates, the reservation type, the free count, the
// room-type request grid, the guest with what it fills in, and the packages.
#include <QtTest>

#include <functional>

#include <QPointer>
#include <QPushButton>

#include "framework/forms/d_weekday1.h"
#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/guest_drag.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "stay_host.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using stay_test::host_form;
using xbase::decimal;
using xbase::value;

namespace {

// This day is a Friday, and several tests count on that: the weekday texts expect Friday and
// Sunday for a two-night stay, and package_fitting expects a Saturday package to move the arrival
// by exactly one day. Another date would need those expectations worked out again.
const xbase::date may10 = ymd(2030, 5, 10);

// Wraps a whole number as the numeric value that fields and controls take, so a test can write
// num(5) in a field row and compare with decimal(5) afterwards.
value num(long long n) { return value(decimal(n)); }

// A house with `housetype2`, one reservation R1 of a counting type "01" and its path of
// `persons` guests over two nights from 10 May 2030.
struct house : house_fixture {
    // The positions within `housetype2` matter, so the tests pad it with blanks: " N" sets the
    // second character, "  N" the third, "   Z" the fourth and "    K" the fifth. Settings in
    // `more` are appended behind the three given here.
    explicit house(const QString& housetype2 = {}, const fixtures::row& more = {})
    {
        // free_count depends on the 30 of showf_b: its stay of 31 nights is one past the limit and
        // must show no figure.
        fixtures::row r{{QStringLiteral("housetype2"), housetype2}, {QStringLiteral("showf_b"), num(30)},
                        {QStringLiteral("showf_rt"), num(30)}};
        r.insert(r.end(), more.begin(), more.end());
        // The qualified name is needed. Inside this struct plain `house` names the struct itself,
        // which hides the method of the same name in the base.
        house_fixture::house(r);
        // type 01 counts (position 2), 02 an allotment (2 and 3), 03 neither, 04 parks stays
        code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral(" Y      ") + QString(40, u' '), QStringLiteral("Booking"));
        code(QStringLiteral("regcode"), QStringLiteral("02"), QStringLiteral(" YY     ") + QString(40, u' '), QStringLiteral("Allotment"));
        code(QStringLiteral("regcode"), QStringLiteral("03"), QStringLiteral("   ") + QString(40, u' '), QStringLiteral("Option"));
        // Besides the Y at position 2 that makes it count, this type has marks at positions 1 and
        // 10 that the other three lack. stay_dates uses it to get the parking button and
        // reservation_type to get the confirmation state.
        code(QStringLiteral("regcode"), QStringLiteral("04"), QStringLiteral("2Y       Y") + QString(40, u' '), QStringLiteral("Waiting"));
        for (int d = 0; d <= 7; ++d)
            code(QStringLiteral("weekday"), QString::number(d), {}, QStringLiteral("day%1").arg(d));
    }
    // Stores the head first and then its path number 1, for guest 100 and two nights from 10 May.
    // The tests run against this record, so what they leave out of the two field rows is what they
    // take as given: type 01, store Y, quota 1 and reduce_q Y.
    void booking_r1(long long persons, const fixtures::row& path_fields = {}, const fixtures::row& head_fields = {})
    {
        fixtures::row hf{{QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("store"), QStringLiteral("Y")},
                         {QStringLiteral("quota"), QStringLiteral("1")}, {QStringLiteral("reduce_q"), QStringLiteral("Y")}};
        // Several tests pass regcode or quota again, so a field name can occur twice in this row.
        // They count on the later entry winning, which is why the caller's fields go behind the
        // defaults and not in front of them.
        hf.insert(hf.end(), head_fields.begin(), head_fields.end());
        reservation(QStringLiteral("R1"), QStringLiteral("1"), guest_no(100), hf);
        path(QStringLiteral("R1"), 1, may10, 2, persons, path_fields);
    }
};

// Room type 1 of four beds with room 101 and type 2 of two with room 201.
void four_bed_and_twin(house& h)
{
    // The two digits after ten blanks are the beds per room: rtype_texts_follow_the_configuration
    // reads such a 04 back as grid.beds[0] = 4. The request tests multiply by this figure, so the
    // number of blanks must not change.
    h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          04"), QStringLiteral("Four-bed room"));
    h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("          02"), QStringLiteral("Twin"));
    h.room(QStringLiteral("101"), 4, 1);
    h.room(QStringLiteral("201"), 2, 2);
}

// One program session on a house: the installation and the host form with the stay page, started.
// Members are initialised in the order they are declared, so `inst` is in place before the form is
// made and goes only after the form is gone. Tests declare the house before the desk, so the house
// outlives both.
struct desk {
    stay_test::installed inst;
    host_form f;
    explicit desk(house& h) : inst(h) { f.start(); }
};

// Takes a control through one whole entry: enter, set, confirm. The order matters, since a closed
// control already refuses the first step. A failed check leaves only this function and marks the
// test as failed; the calling test carries on. Use it only where the entry must succeed; a test
// that expects a refusal writes out the three steps.
void type_in(forms::form_control& c, const value& v)
{
    QVERIFY(forms::enter(c));
    forms::set(c, v);
    QVERIFY(forms::confirm(c));
}

}  // namespace

// Each private slot is a test, and a slot with the suffix _data supplies the rows for the slot it
// is named after. Tests share no records: each builds its own house and desk, so their order is
// free. Checks read the path and head cursors of the form as well as the controls, since a value
// can be right in one and wrong in the other.
class test_stay_page : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so each row
    // begins signed on, whatever the one before it did.
    void init()
    {
        fixtures::sign_on();
    }

    // Persons carry beds along unless the house says otherwise; a spin step never takes
    // beds above 998 nor below 0, a typed change never below 0.
    void persons_carry_beds_data()
    {
        // The path starts with 5 persons in every row, so the change is `persons` minus 5 and the
        // beds are expected to move by the same amount, within their limits.
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<int>("beds");
        QTest::addColumn<int>("step");      // 0: type `typed`
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("beds_after");
        QTest::newRow("step up") << "" << 5 << 1 << 0 << 6 << 6;
        // At 998 the step is the one that would pass the limit: persons go from 5 to 6 and beds
        // stay. The next row starts above the limit, at 999, and shows that beds are not pulled
        // back to 998 either.
        QTest::newRow("step up at 998") << "" << 998 << 1 << 0 << 6 << 998;
        QTest::newRow("step up at 999") << "" << 999 << 1 << 0 << 6 << 999;
        QTest::newRow("step down at 0") << "" << 0 << -1 << 0 << 4 << 0;
        // From 5 to 3 persons is two fewer, so 4 beds become 2.
        QTest::newRow("typed down") << "" << 4 << 0 << 3 << 3 << 2;
        // From 5 to 0 persons is five fewer. 2 beds minus 5 would be -3, and the result is held at
        // 0.
        QTest::newRow("typed to 0") << "" << 2 << 0 << 0 << 0 << 0;
        // An N as the second character of the house mode cuts the coupling: the persons change and
        // the 5 beds stay, for a step and for a typed number alike.
        QTest::newRow("not coupled, step") << " N" << 5 << 1 << 0 << 6 << 5;
        QTest::newRow("not coupled, typed") << " N" << 5 << 0 << 9 << 9 << 5;
    }
    void persons_carry_beds()
    {
        QFETCH(QString, housetype2);
        QFETCH(int, beds);
        QFETCH(int, step);
        QFETCH(int, typed);
        QFETCH(int, persons);
        QFETCH(int, beds_after);
        house h(housetype2);
        // The beds are stored apart from the 5 persons, so a row can begin with the two out of
        // step, as 998 beds for 5 persons.
        h.booking_r1(5, {{QStringLiteral("beds"), num(beds)}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& number = d.f.control<nelvspinner>(QStringLiteral("i_number"));
        // The spinner must be entered first for both ways: the value held on entry is what a
        // change is measured against.
        QVERIFY(forms::enter(number));
        // A spin step takes effect at once and has no confirm, while a typed number reaches the
        // path only when it is confirmed. A step of 0 marks the typed rows, so `typed` may itself
        // be 0.
        if (step != 0) {
            number.stepBy(step);
        } else {
            forms::set(number, num(typed));
            QVERIFY(forms::confirm(number));
        }
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(persons));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(beds_after));
        // uservalue is compared for every step and, among typed entries, for the coupled house.
        // The one row that skips it is "not coupled, typed".
        if (step != 0 || housetype2.isEmpty())
            QCOMPARE(number.uservalue, decimal(persons));
    }

    // The inputs the house mode locks, and the split box of a house without split.
    void house_mode_locks_data()
    {
        // `locked` lists the names of the disabled inputs separated by single blanks. Inputs not
        // named there must be open, so a row checks both sides.
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<QString>("hostelbedc");
        QTest::addColumn<QString>("locked");
        QTest::addColumn<bool>("split_shown");
        QTest::newRow("hostel") << "" << "" << "" << true;
        QTest::newRow("no split") << "  N" << "" << "" << false;
        QTest::newRow("hotel") << "   Z" << "" << "i_beds" << true;
        QTest::newRow("mode K") << "    K" << "" << "i_beds i_number i_n1 i_b1" << true;
        // With bed categories the counts of groups 2 and 6 are locked too. Without them, in the
        // row above, mode K locks only the totals and group 1 and leaves the other groups to be
        // typed.
        QTest::newRow("mode K, bed categories") << "    K" << "Y" << "i_beds i_number i_n1 i_b1 i_n2 i_b2 i_n6 i_b6" << true;
    }
    void house_mode_locks()
    {
        QFETCH(QString, housetype2);
        QFETCH(QString, hostelbedc);
        QFETCH(QString, locked);
        QFETCH(bool, split_shown);
        house h(housetype2, {{QStringLiteral("hostelbedc"), hostelbedc}});
        h.booking_r1(2);
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        // Groups 1, 2 and 6 stand for the six gender groups: the first, which mode K treats apart,
        // one in the middle of the entry and the last.
        const QStringList names{QStringLiteral("i_beds"), QStringLiteral("i_number"), QStringLiteral("i_n1"), QStringLiteral("i_b1"),
                                QStringLiteral("i_n2"), QStringLiteral("i_b2"), QStringLiteral("i_n6"), QStringLiteral("i_b6")};
        // Splitting an empty list gives one empty string, which matches no name, so the rows with
        // an empty `locked` require all eight inputs to be open. The name is compared whole with
        // each list entry.
        for (const QString& n : names)
            QVERIFY2(d.f.control(n).disabled == locked.split(u' ').contains(n), qPrintable(n));
        // The form is never shown here, so isVisible would be false for everything. isVisibleTo
        // asks whether the box would show once the page does.
        QCOMPARE(d.f.control(QStringLiteral("i_split")).widget()->isVisibleTo(&d.f.page()), split_shown);
    }

    // Split into gender groups: group 1 takes the totals, the totals follow the groups and
    // are locked, split off empties the groups and keeps the totals.
    void split_groups()
    {
        house h;
        // The five beds are one more than the four persons, and bfill holds that one. The bed
        // totals below fit only when it is added to the sum of the groups.
        h.booking_r1(4, {{QStringLiteral("beds"), num(5)}, {QStringLiteral("bfill"), num(1)}, {QStringLiteral("n1"), num(0)},
                         {QStringLiteral("b1"), num(0)}, {QStringLiteral("n3"), num(0)}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& split = d.f.control<nelvcheckbox>(QStringLiteral("i_split"));
        type_in(split, value(true));
        // Group 1 started at 0 and now holds all 4 persons and 4 beds; with the 1 of bfill that is
        // the path's 5 beds, so splitting does not change the total.
        QCOMPARE(d.f.path_number(QStringLiteral("n1")), decimal(4));
        QCOMPARE(d.f.path_number(QStringLiteral("b1")), decimal(4));
        // The totals are results while split is on. If they could still be typed, they could
        // disagree with the groups.
        QVERIFY(!d.f.control(QStringLiteral("i_number")).widget()->isEnabled());
        QVERIFY(!d.f.control(QStringLiteral("i_beds")).widget()->isEnabled());
        QVERIFY(d.f.control(QStringLiteral("i_n2")).widget()->isVisibleTo(&d.f.page()));
        // Group 2 from 0 to 2 while its beds matched: beds follow, the totals are the sums.
        type_in(d.f.control(QStringLiteral("i_n2")), num(2));
        QCOMPARE(d.f.path_number(QStringLiteral("b2")), decimal(2));
        // 4 persons of group 1 and 2 of group 2 make 6. The beds are 4 + 2 of the groups and 1 of
        // bfill, which is 7.
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(6));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(7));
        // A group whose beds differ from its persons keeps its beds.
        type_in(d.f.control(QStringLiteral("i_b3")), num(3));
        // Group 3 now has 3 beds for 0 persons. Because the two already differ, setting 2 persons
        // must not overwrite the beds, unlike group 2 above, where both stood at 0.
        type_in(d.f.control(QStringLiteral("i_n3")), num(2));
        QCOMPARE(d.f.path_number(QStringLiteral("b3")), decimal(3));
        // Persons are 4 + 2 + 2 = 8. Beds are 4 + 2 + 3 of the groups and 1 of bfill, which is 10.
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(8));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(10));
        type_in(split, value(false));
        // All six groups are checked, including those never touched, since a number left in a
        // hidden group would come back into the sums when split is switched on again.
        for (int g = 1; g <= 6; ++g) {
            QCOMPARE(d.f.path_number(QStringLiteral("n%1").arg(g)), decimal(0));
            QCOMPARE(d.f.path_number(QStringLiteral("b%1").arg(g)), decimal(0));
        }
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(8));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(10));
        QVERIFY(d.f.control(QStringLiteral("i_number")).widget()->isEnabled());
        QVERIFY(!d.f.control(QStringLiteral("i_n2")).widget()->isVisibleTo(&d.f.page()));
    }

    // In mode K the persons of a path come from the room types, so the direction is reversed
    // against split_groups: the total stands and group 1 gives way. Each block has its own house,
    // as the second needs bed categories switched on.
    void split_in_mode_k()
    {
        {
            // Group 1 balances the persons the room types set.
            house h(QStringLiteral("    K"));
            h.booking_r1(10, {{QStringLiteral("split"), value(true)}, {QStringLiteral("n1"), num(10)}, {QStringLiteral("b1"), num(10)}});
            desk d(h);
            QVERIFY(d.f.edit(QStringLiteral("R1")));
            // Two of the ten persons go to group 2 and group 1 falls to 10 - 2 = 8. In a house
            // without mode K the same entry would raise the total to 12.
            type_in(d.f.control(QStringLiteral("i_n2")), num(2));
            QCOMPARE(d.f.path_number(QStringLiteral("n1")), decimal(8));
            QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(10));
        }
        {
            // Bed categories keep every group count whether split is on or off.
            house h(QStringLiteral("    K"), {{QStringLiteral("hostelbedc"), QStringLiteral("Y")}});
            h.booking_r1(3, {{QStringLiteral("n1"), num(1)}, {QStringLiteral("n2"), num(2)}});
            desk d(h);
            QVERIFY(d.f.edit(QStringLiteral("R1")));
            auto& split = d.f.control(QStringLiteral("i_split"));
            // Group 1 has 1 of the 3 persons. Without bed categories, switching split on would
            // give it the totals; here it has to stay at 1.
            type_in(split, value(true));
            QCOMPARE(d.f.path_number(QStringLiteral("n1")), decimal(1));
            type_in(split, value(false));
            QCOMPARE(d.f.path_number(QStringLiteral("n2")), decimal(2));
        }
    }

    // Beds per group in mode K on a split path: group 1 takes the rest of the beds; a
    // group's beds that would leave it fewer than none are refused with a notice, typed
    // or stepped, and the value before comes back.
    void group_beds_in_mode_k()
    {
        house h(QStringLiteral("    K"));
        // The path has 6 beds for its 6 persons, and that total stands for the whole test:
        // whatever group 2 takes is taken from group 1.
        h.booking_r1(6, {{QStringLiteral("split"), value(true)}});
        desk d(h);
        QStringList told;
        // The responder takes the place of the message box, so a notice cannot stop the test
        // waiting for a click. It records the text and answers 1. It writes to the local list
        // `told`, which is why the responder before it is put back at the end.
        const auto before = forms::messages::set_responder([&](const forms::question& q) {
            told << q.message;
            return 1;
        });
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& b2 = d.f.control<nelvspinner>(QStringLiteral("i_b2"));
        // Gives beds of group 1, beds of group 2 and the total as one text, such as 4/2/6, so that
        // each check sees all three at once.
        const auto groups = [&] {
            return QStringLiteral("%1/%2/%3").arg(d.f.path_number(QStringLiteral("b1")).to_int()).arg(d.f.path_number(QStringLiteral("b2")).to_int())
                .arg(d.f.path_number(QStringLiteral("beds")).to_int());
        };
        type_in(b2, num(2));
        QCOMPARE(groups(), QStringLiteral("4/2/6"));
        // The three steps are written out because the confirm has to fail here. 7 beds in group 2
        // would leave group 1 with 6 - 7 = -1.
        QVERIFY(forms::enter(b2));
        forms::set(b2, num(7));
        QVERIFY(!forms::confirm(b2));
        QCOMPARE(groups(), QStringLiteral("4/2/6"));
        // The refusal must reach the box as well as the path, or the box would go on showing 7
        // while 2 is stored.
        QCOMPARE(b2.value().number(), decimal(2));
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains(QStringLiteral("group 1")));
        // 6 is the limit case: group 1 is left with exactly 0, which is allowed, and no notice is
        // given.
        type_in(b2, num(6));
        QCOMPARE(groups(), QStringLiteral("0/6/6"));
        // A step from 6 to 7 runs into the same rule without any confirm. The second notice shows
        // that stepping is not refused silently.
        b2.stepBy(1);
        QCOMPARE(groups(), QStringLiteral("0/6/6"));
        QCOMPARE(told.size(), 2);
        forms::messages::set_responder(before);
    }

    // Arrival, departure and nights, and parking a stay on the alternative dates.
    void stay_dates()
    {
        house h;
        // The departure is stored with its hour, 10 o'clock, so the checks can tell whether a
        // changed date keeps the time of day. Type 04 is the one that offers the parking button.
        h.booking_r1(2, {{QStringLiteral("departure"), value(xbase::datetime::from_parts(may10.add_days(2), 10))}},
                     {{QStringLiteral("regcode"), QStringLiteral("04")}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(2));
        // 10 May plus 5 nights gives 15 May, and the departure stays at 10 o'clock.
        type_in(d.f.control(QStringLiteral("i_nights")), num(5));
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")), xbase::datetime::from_parts(ymd(2030, 5, 15), 10));
        // 8 May lies before the arrival. The departure is not refused but brought to the arrival
        // day, which makes 0 nights, and it keeps its hour.
        type_in(d.f.control(QStringLiteral("i_departure")), value(xbase::datetime::from_parts(ymd(2030, 5, 8), 10)));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(0));
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")), xbase::datetime::from_parts(may10, 10));
        // Three nights, so the departure is 13 May. This is the stay that is parked next and has
        // to come back with the same length.
        type_in(d.f.control(QStringLiteral("i_nights")), num(3));
        // Parked and taken back: midnight, the same nights.
        auto& park = d.f.control(QStringLiteral("i_button2"));
        QVERIFY(park.widget()->isVisibleTo(&d.f.page()));
        // click does nothing on a disabled button, so the emptied dates below also prove that the
        // button was open.
        static_cast<QAbstractButton*>(park.widget())->click();
        QVERIFY(d.f.path().stamp(QStringLiteral("arrival")).empty());
        QVERIFY(d.f.path().stamp(QStringLiteral("departure")).empty());
        // With both dates empty the nights fall to 0. The 3 nights found after the stay is taken
        // back can therefore not come from this field.
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(0));
        QCOMPARE(d.f.head().day(QStringLiteral("alt_arrive")), may10);
        static_cast<QAbstractButton*>(d.f.control(QStringLiteral("i_button3")).widget())->click();
        // from_parts without an hour means midnight. The departure loses its 10 o'clock in the
        // same way, because the parked dates hold days without a time.
        QCOMPARE(d.f.path().stamp(QStringLiteral("arrival")), xbase::datetime::from_parts(may10));
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")), xbase::datetime::from_parts(ymd(2030, 5, 13)));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(3));
        // The alternative date is emptied on the way back, so the stay stands in one place only.
        QVERIFY(d.f.head().day(QStringLiteral("alt_arrive")).empty());
    }

    // A departure is taken while the stay has 0 to 999 nights, as the nights box holds;
    // one further out is refused with the range, and the stay stays as it was.
    void departure_within_the_nights_range_data()
    {
        // The nights are counted from 10 May, so 999 is the last departure accepted and 1000 the
        // first one refused.
        QTest::addColumn<int>("nights");
        QTest::addColumn<bool>("taken");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("999") << 999 << true;
        QTest::newRow("1000") << 1000 << false;
        QTest::newRow("three years") << 1094 << false;
    }
    void departure_within_the_nights_range()
    {
        QFETCH(int, nights);
        QFETCH(bool, taken);
        house h;
        h.booking_r1(2, {{QStringLiteral("departure"), value(xbase::datetime::from_parts(may10.add_days(2), 10))}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& departure = d.f.control(QStringLiteral("i_departure"));
        // The entry is written out in its steps because the answer of confirm is the result under
        // test, and in the refused rows it is false.
        QVERIFY(forms::enter(departure));
        forms::set(departure, value(xbase::datetime::from_parts(may10.add_days(nights), 10)));
        QCOMPARE(forms::confirm(departure), taken);
        // A refused departure leaves the 2 nights and the stored date of the booking. Checking
        // both shows that neither was changed before the range was looked at.
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(taken ? nights : 2));
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")),
                 xbase::datetime::from_parts(may10.add_days(taken ? nights : 2), 10));
        // The refusal explains itself in the form's error text, which has to name the upper limit.
        if (!taken)
            QVERIFY2(d.f.nelv1.errorm.contains(QStringLiteral("999")), qPrintable(d.f.nelv1.errorm));
    }

    // The type hook: flags written on a confirmed type, visibility by the type, and the
    // confirmation state.
    void reservation_type_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("st_conf");
        QTest::addColumn<QString>("flags");     // quota store
        QTest::addColumn<bool>("reduce_shown");
        QTest::addColumn<bool>("locks_shown");
        QTest::addColumn<QString>("st_conf_after");
        QTest::addColumn<bool>("confd_set");
        // An allotment has Y at positions 2 and 3 of its code: the third makes quota 0 and the
        // second makes store Y. Type 01 has only the second and gets quota 1 with store Y.
        QTest::newRow("allotment") << "02" << " " << "0Y" << false << true << " " << false;
        QTest::newRow("booking") << "01" << " " << "1Y" << true << false << " " << false;
        // Without a Y at position 2 the store flag is N, and the reservation keeps no day rows at
        // all.
        QTest::newRow("neither") << "03" << " " << "1N" << false << false << " " << false;
        // The open state becomes N, and the date is the clock's 1 April plus the 3 days of the
        // house setting confd, which is 4 April.
        QTest::newRow("confirmation needed") << "04" << " " << "1Y" << true << false << "N" << true;
        // A reservation already confirmed keeps its Y and its own date of 1 March. Choosing the
        // type must not ask for the confirmation again.
        QTest::newRow("already confirmed") << "04" << "Y" << "1Y" << true << false << "Y" << false;
        // Type 01 asks for no confirmation, so a Z left from before is cleared to blank.
        QTest::newRow("Z, no confirmation") << "01" << "Z" << "1Y" << true << false << " " << false;
        // Type 77 is not configured. It is stored as typed all the same and gets the flags of a
        // type that does not count.
        QTest::newRow("unknown type") << "77" << " " << "1N" << false << false << " " << false;
    }
    void reservation_type()
    {
        QFETCH(QString, type);
        QFETCH(QString, st_conf);
        QFETCH(QString, flags);
        QFETCH(bool, reduce_shown);
        QFETCH(bool, locks_shown);
        QFETCH(QString, st_conf_after);
        QFETCH(bool, confd_set);
        // Fixes today at 1 April 2030, without which the expected date of 4 April would move with
        // the day the test is run. It is declared before the house and the form, so it covers all
        // they do.
        os::fixed_clock clock(QDateTime(QDate(2030, 4, 1), QTime(12, 0)));
        house h({}, {{QStringLiteral("confd"), num(3)}});
        // The type starts blank, so that each row, 01 included, is a real change of type. The
        // confirmation date is filled only where the state is already Y, and empty otherwise.
        h.booking_r1(2, {}, {{QStringLiteral("regcode"), QStringLiteral("  ")}, {QStringLiteral("st_conf"), st_conf},
                             {QStringLiteral("st_confd"), value(st_conf == u"Y" ? ymd(2030, 3, 1) : xbase::date())}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& regcode = d.f.control(QStringLiteral("i_regcode"));
        // What set and confirm answer is not looked at. The outcome is read from the head fields
        // below, which serve the unknown type 77 as well.
        forms::set(regcode, value(type));
        forms::confirm(regcode);
        QCOMPARE(d.f.head().text(QStringLiteral("regcode")), type);
        QCOMPARE(d.f.head().text(QStringLiteral("quota")) + d.f.head().text(QStringLiteral("store")), flags);
        const QWidget& page = d.f.page();
        QCOMPARE(d.f.control(QStringLiteral("i_reduce_q")).widget()->isVisibleTo(&page), reduce_shown);
        QCOMPARE(d.f.control(QStringLiteral("i_dow6")).widget()->isVisibleTo(&page), locks_shown);
        QCOMPARE(d.f.control(QStringLiteral("i_qdays")).widget()->isVisibleTo(&page), locks_shown);
        // The city line and the weekday locks take turns: for an allotment the locks show and the
        // line is hidden, for the other types it is the other way round.
        QCOMPARE(d.f.control(QStringLiteral("d_zip_city")).widget()->isVisibleTo(&page), !locks_shown);
        QCOMPARE(d.f.head().text(QStringLiteral("st_conf")), st_conf_after);
        if (confd_set)
            QCOMPARE(d.f.head().day(QStringLiteral("st_confd")), ymd(2030, 4, 4));
        else if (st_conf != u"Y")
            QVERIFY(d.f.head().day(QStringLiteral("st_confd")).empty());
        else
            QCOMPARE(d.f.head().day(QStringLiteral("st_confd")), ymd(2030, 3, 1));
        // The day rows follow the new type at once.
        long long rows = 0;
        // Counts the day rows of R1. The comparison adds 0 or 1, the text is trimmed because ident
        // is stored with padding, and returning true lets the scan go on to the next row.
        d.f.session().at(QStringLiteral("s_reser_d")).scan({}, [&](db::cursor& c) {
            rows += c.text(QStringLiteral("ident")).trimmed() == u"R1";
            return true;
        });
        // The stay has two nights, so store Y means two rows and store N none.
        QCOMPARE(rows, flags.endsWith(u'Y') ? 2LL : 0LL);
    }

    // Weekday locks write their bit; browse mode leaves every input closed.
    void weekday_locks()
    {
        house h;
        h.booking_r1(2, {}, {{QStringLiteral("regcode"), QStringLiteral("02")}, {QStringLiteral("quota"), QStringLiteral("0")}});
        desk d(h);
        // stand_on moves to the record without opening it for change. The next two checks look at
        // the closed state from both sides: the widget is disabled, and the entry is refused.
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        QVERIFY(!d.f.control(QStringLiteral("i_dow6")).widget()->isEnabled());
        QVERIFY(!forms::enter(d.f.control(QStringLiteral("i_number"))));
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        type_in(d.f.control(QStringLiteral("i_dow6")), value(true));
        type_in(d.f.control(QStringLiteral("i_dow7")), value(true));
        // The field holds one character for each weekday: locks 6 and 7 put a 1 at positions 6 and
        // 7, and open days are blank, not 0. Taking lock 6 away must leave position 7 as it is.
        QCOMPARE(d.f.path().text(QStringLiteral("dowlock")), QStringLiteral("     11"));
        type_in(d.f.control(QStringLiteral("i_dow6")), value(false));
        QCOMPARE(d.f.path().text(QStringLiteral("dowlock")), QStringLiteral("      1"));
    }

    // The free count: the tightest night, with the guest's open allotment beside it for a
    // booking that uses it; blank past showf_b nights. A one-night stay's answer is one
    // figure.
    void free_count_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("nights");
        QTest::addColumn<QString>("shown");
        // Of 50 beds, 4 of U1, 2 of K1 and 2 of R1 itself are taken, which leaves 42. Beside it
        // stands what is open of the guest's allotment: 10 less 4 of U1 and 2 of R1 is 4.
        QTest::newRow("booking of the holder") << "01" << 2 << "42/4";
        QTest::newRow("one night: one figure") << "01" << 1 << "42/4";
        QTest::newRow("one night, allotment itself") << "02" << 1 << "36";
        // As an allotment R1 uses nothing of the other one, so the whole 10 of A1 count: 50 - 10 -
        // 2 of K1 - 2 of R1 is 36. No second figure is shown.
        QTest::newRow("allotment itself") << "02" << 2 << "36";
        // A type that does not count leaves R1 out of both figures: 50 - 4 - 2 is 44 free, and 10
        // - 4 is 6 open.
        QTest::newRow("not counting") << "03" << 2 << "44/6";
        // 31 nights is one more than the 30 of showf_b, so no figure is worked out.
        QTest::newRow("longer than showf_b") << "01" << 31 << "";
    }
    void free_count()
    {
        QFETCH(QString, type);
        QFETCH(int, nights);
        QFETCH(QString, shown);
        house h;
        h.room(QStringLiteral("101"), 50);
        // Adds day rows for a stay other than R1, for 31 nights from 10 May, so that each night of
        // the longest row is covered evenly and no night is tighter than another. Quota 0 marks an
        // allotment and 1 a booking.
        auto rows = [&](const char* ident, int guest, const char* quota, int beds) {
            house_fixture::stay s;
            s.ident = house_fixture::ident(QString::fromLatin1(ident));
            s.guest_r = house_fixture::guest_no(guest);
            s.quota = QString::fromLatin1(quota);
            s.beds = decimal(beds);
            h.days(s, may10, 31);
        };
        rows("A1", 100, "0", 10);   // the guest's allotment
        rows("U1", 100, "1", 4);    // a booking using it
        rows("K1", 200, "1", 2);    // another guest
        // R1 starts without a type, so the type entered below is what brings it into the count.
        h.booking_r1(2, {}, {{QStringLiteral("regcode"), QStringLiteral("  ")}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& regcode = d.f.control(QStringLiteral("i_regcode"));
        forms::set(regcode, value(type));
        forms::confirm(regcode);
        // The nights are entered after the type, so the figure must follow a change in the length
        // of the stay as well as one in the type.
        type_in(d.f.control(QStringLiteral("i_nights")), num(nights));
        // The page's own text and the control that displays it are both read, as one could be
        // renewed without the other.
        QCOMPARE(d.f.page().free_text().trimmed(), shown);
        QCOMPARE(d.f.control(QStringLiteral("d_free")).value().text().trimmed(), shown);
    }

    // The room-type grid writes the requests into the path and re-derives its beds.
    void rtype_requests_in_a_bed_house()
    {
        house h;
        h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          04"), QStringLiteral("Four-bed room"));
        h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("          02"), QStringLiteral("Twin"));
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 4, 1);
        h.room(QStringLiteral("201"), 2, 2);
        // Type 3 has neither a code nor a room here. Its only ground for a row in the grid is this
        // request of one room.
        h.booking_r1(3, {{QStringLiteral("rtr3"), num(1)}});
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        // The grid is driven through confirm_cell, by type, column and value, so no cell needs the
        // focus.
        auto& grid = *d.f.page().rtypegrid();
        // Browse mode writes nothing.
        QVERIFY(!grid.confirm_cell(QStringLiteral("1"), QStringLiteral("number_r"), num(2)));
        QCOMPARE(d.f.path_number(QStringLiteral("rtr1")), decimal(0));
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        // Types with rooms, and a requested type without any: a work row each.
        db::cursor& w = d.f.session().at(QStringLiteral("w_rtyperes"));
        QCOMPARE(w.reccount() > 0, true);
        QVERIFY(w.seek(QStringLiteral("3"), db::seek_mode::exact));
        QVERIFY(w.seek(QStringLiteral("1"), db::seek_mode::exact));
        QCOMPARE(grid.cell(QStringLiteral("1"), QStringLiteral("des_rtype")).text().trimmed(), QStringLiteral("Four-bed room"));
        // Type 1 has the two rooms 101 and 102, and nothing is booked or requested in them yet.
        QCOMPARE(grid.cell(QStringLiteral("1"), QStringLiteral("free_r")).number(), decimal(2));
        // Entering the grid is what notes the beds the path has, 3 here. That figure is the floor
        // for the lowering further down, so the call must come before the first request.
        QVERIFY(grid.when());
        QVERIFY(grid.confirm_cell(QStringLiteral("1"), QStringLiteral("number_r"), num(2)));
        QVERIFY(grid.confirm_cell(QStringLiteral("2"), QStringLiteral("number_r"), num(1)));
        QCOMPARE(d.f.path_number(QStringLiteral("rtr1")), decimal(2));
        QCOMPARE(d.f.path().text(QStringLiteral("user")).trimmed(), QStringLiteral("ANNA"));
        // Two rooms of 4 beds and one of 2 make 10, in place of the 3 the path had.
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(10));
        // The own request counts in the free figure at the refill.
        QCOMPARE(grid.cell(QStringLiteral("1"), QStringLiteral("free_r")).number(), decimal(0));
        // Lowering never takes beds below what they were on entering the grid.
        QVERIFY(grid.confirm_cell(QStringLiteral("1"), QStringLiteral("number_r"), num(0)));
        QVERIFY(grid.confirm_cell(QStringLiteral("2"), QStringLiteral("number_r"), num(0)));
        // With both requests back at 0 the rooms ask for no beds, so the floor of 3 from entering
        // the grid applies.
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(3));
        // A type without rooms stays while the grid refills after its entry, then goes.
        QVERIFY(grid.confirm_cell(QStringLiteral("3"), QStringLiteral("number_r"), num(0)));
        QVERIFY(w.seek(QStringLiteral("3"), db::seek_mode::exact));
        // The row is still there but its request is 0. Taking the row away at this moment would
        // pull it from under the cell being edited.
        QCOMPARE(grid.cell(QStringLiteral("3"), QStringLiteral("number_r")).number(), decimal(0));
        // This refresh does not come from an entry, so the type, now without a room or a request,
        // loses its row. Its cell then answers null and not 0.
        grid.refresh_grid();
        QVERIFY(!w.seek(QStringLiteral("3"), db::seek_mode::exact));
        QVERIFY(grid.cell(QStringLiteral("3"), QStringLiteral("number_r")).is_null());
        // The note goes into the path.
        QVERIFY(grid.confirm_cell(QStringLiteral("2"), QStringLiteral("info"), num(7)));
        QCOMPARE(d.f.path_number(QStringLiteral("rti2")), decimal(7));
    }

    // The grid keeps each type's description and beds per room between refreshes, and reads
    // them again when the configuration changes (another program's commit): a description
    // added alone, then a code added, show at the next refresh, and the new code's beds per
    // room carry the requests' beds.
    void rtype_texts_follow_the_configuration()
    {
        house h;
        // Type 1 gets its beds per room but no description, and type 2 has a room but no code at
        // all. Both must still have a row.
        h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          04"));
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("201"), 2, 2);
        h.booking_r1(3);
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        auto& grid = *d.f.page().rtypegrid();
        // Keeps two cases apart that would both look blank: a type with no row gives "(no row)",
        // and a row without a description gives an empty text.
        auto des = [&](const char* type) {
            const value v = grid.cell(QString::fromLatin1(type), QStringLiteral("des_rtype"));
            return v.is_null() ? QStringLiteral("(no row)") : v.text().trimmed();
        };
        QCOMPARE(des("1"), QString());
        QCOMPARE(des("2"), QString());
        d.f.page().refresh_page();
        QCOMPARE(des("1"), QString());
        // Adds only the description row for the language, behind the cursors of the open form. The
        // code row itself stays as it was, so a check that watched just the codes would miss this
        // change.
        h.insert(QStringLiteral("c_code_d"), {{QStringLiteral("pool"), QString()},
                                              {QStringLiteral("form"), QString()},
                                              {QStringLiteral("field"), QStringLiteral("rtype")},
                                              {QStringLiteral("code"), QStringLiteral("1")},
                                              {QStringLiteral("language"), QStringLiteral("E ")},
                                              {QStringLiteral("descript"), QStringLiteral("Four-bed room")}});
        d.f.page().refresh_page();
        QCOMPARE(des("1"), QStringLiteral("Four-bed room"));
        // beds is indexed from 0, so beds[0] belongs to type 1 and beds[1] to type 2, which has no
        // code yet and therefore 0.
        QCOMPARE(grid.beds[0], decimal(4));
        QCOMPARE(grid.beds[1], decimal(0));
        h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("          02"), QStringLiteral("Twin"));
        d.f.page().refresh_page();
        QCOMPARE(des("2"), QStringLiteral("Twin"));
        QCOMPARE(grid.beds[0], decimal(4));
        QCOMPARE(grid.beds[1], decimal(2));
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        QVERIFY(grid.when());
        QVERIFY(grid.confirm_cell(QStringLiteral("2"), QStringLiteral("number_r"), num(2)));
        // Two rooms of type 2 with 2 beds each make 4, which is above the 3 the path had. With the
        // old figure of 0 beds per room it would have stayed at 3.
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(4));
    }

    // A refresh that finds nothing changed leaves the room-type grid's work rows alone (no
    // write, no move), and shows whatever changed by another path: descriptions changed by
    // another program, fields written through the cursors and dropped again, a work row
    // deleted by code, another record.
    void refresh_shows_changes_made_elsewhere()
    {
        house h;
        h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          04"), QStringLiteral("Four-bed room"));
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 4, 1);
        h.booking_r1(3, {{QStringLiteral("rtr1"), num(1)}});
        // R2 differs from R1 in what is looked at later: type 03 in place of 01, two rooms
        // requested in place of one, and an arrival on 18 May, which is a Saturday.
        h.reservation(QStringLiteral("R2"), QStringLiteral("1"), house_fixture::guest_no(100),
                      {{QStringLiteral("regcode"), QStringLiteral("03")}, {QStringLiteral("store"), QStringLiteral("Y")}});
        h.path(QStringLiteral("R2"), 1, may10.add_days(8), 2, 2, {{QStringLiteral("rtr1"), num(2)}});
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        reservation::stay_page& page = d.f.page();
        db::cursor& w = d.f.session().at(QStringLiteral("w_rtyperes"));
        const auto shown = [&](const char* name) { return d.f.control(QString::fromLatin1(name)).value().text().trimmed(); };
        const auto cell = [&](const char* field) { return page.rtypegrid()->cell(QStringLiteral("1"), QString::fromLatin1(field)); };
        page.refresh_page();
        QCOMPARE(shown("d_regcode"), QStringLiteral("Booking"));
        QCOMPARE(shown("d_weekday1"), QStringLiteral("Friday"));
        QCOMPARE(shown("d_weekday2"), QStringLiteral("Sunday"));
        QCOMPARE(cell("des_rtype").text().trimmed(), QStringLiteral("Four-bed room"));
        QCOMPARE(cell("number_r").number(), decimal(1));
        // The free figure is kept as found, to be compared again after the work row has been
        // deleted and rewritten.
        const decimal free = cell("free_r").number();
        int events = 0;
        // Listens for each event of the work table while the page refreshes with nothing changed.
        // Even a rewrite with equal values or a move of the record would be counted.
        const int id = w.listen([&](const db::cursor_event&) { ++events; });
        page.refresh_page();
        QCOMPARE(events, 0);
        // The listener writes to the local counter, and the steps that follow do change the table,
        // so it is taken off here.
        w.unlisten(id);

        // Changes the stored texts by SQL, past the cursors of the form. The weekday code is
        // worked out from 10 May, so only the Friday text changes and the Sunday of the departure
        // must stay as it was.
        h.raw_sql(QStringLiteral("hqfix"), QStringLiteral("UPDATE c_code_d SET descript = 'Firm booking' WHERE trim(field) = 'regcode' AND trim(code) = '01'; "
                                                          "UPDATE c_code_d SET descript = 'Arrival day' WHERE trim(field) = 'weekday' AND trim(code) = '%1'; "
                                                          "UPDATE c_code_d SET descript = 'Quad' WHERE trim(field) = 'rtype' AND trim(code) = '1'")
                                              .arg(d_weekday1::weekday_code(may10)));
        page.refresh_page();
        QCOMPARE(shown("d_regcode"), QStringLiteral("Firm booking"));
        QCOMPARE(shown("d_weekday1"), QStringLiteral("Arrival day"));
        QCOMPARE(shown("d_weekday2"), QStringLiteral("Sunday"));
        QCOMPARE(cell("des_rtype").text().trimmed(), QStringLiteral("Quad"));

        d.f.head().replace(QStringLiteral("regcode"), value(QStringLiteral("03")));
        // 11 May is a Saturday. These writes go straight to the cursors and pass no control, so
        // nothing but the refresh can bring them to the screen.
        d.f.path().replace(QStringLiteral("arrival"), value(xbase::datetime::from_parts(may10.add_days(1), 14)));
        d.f.path().replace(QStringLiteral("rtr1"), num(2));
        page.refresh_page();
        QCOMPARE(shown("d_regcode"), QStringLiteral("Option"));
        QCOMPARE(shown("d_weekday1"), QStringLiteral("Saturday"));
        QCOMPARE(cell("number_r").number(), decimal(2));
        // Dropping the writes brings back the stored values but not the old texts: the type is 01
        // again and reads "Firm booking", as changed by the other program.
        d.f.head().revert_all();
        d.f.path().revert_all();
        page.refresh_page();
        QCOMPARE(shown("d_regcode"), QStringLiteral("Firm booking"));
        QCOMPARE(shown("d_weekday1"), QStringLiteral("Arrival day"));
        QCOMPARE(cell("number_r").number(), decimal(1));

        // the work row deleted by code, the row the grid left current, is written again and
        // shows the cells the grid keeps
        const QAbstractItemModel& model = *page.rtypegrid()->model();
        // mark_deleted works on the current row, so it is first checked that the current row is
        // the one meant.
        QCOMPARE(w.text(QStringLiteral("rtype")).trimmed(), QStringLiteral("1"));
        w.mark_deleted();
        // Type 1 is the only type with a row here, so the grid is empty after the deletion.
        QCOMPARE(model.rowCount(), 0);
        page.refresh_page();
        QVERIFY(w.seek(QStringLiteral("1"), db::seek_mode::exact));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Quad"));
        // Column 3 of the model is the free figure and column 0 the description. The cells must
        // come back from what the grid keeps, with the same free figure as before.
        QCOMPARE(model.index(0, 3).data().toString().toDouble(), free.to_double());
        QCOMPARE(cell("des_rtype").text().trimmed(), QStringLiteral("Quad"));

        QVERIFY(d.f.stand_on(QStringLiteral("R2")));
        QCOMPARE(shown("d_regcode"), QStringLiteral("Option"));
        QCOMPARE(shown("d_weekday1"), QStringLiteral("Saturday"));
        QCOMPARE(cell("number_r").number(), decimal(2));
    }

    // Moving between reservations of different room types: each shows its own types' rows
    // (a row added for a type requested, gone when the next one requests none), the work
    // table keeps nothing pending, and a path another desk changed meanwhile shows as stored.
    void rtype_rows_follow_the_moves()
    {
        house h;
        // Both types have codes, but only type 1 has a room. A row for type 2 can therefore come
        // only from a request, which R2 makes and R1 does not.
        h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          04"), QStringLiteral("Four-bed room"));
        h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("          02"), QStringLiteral("Twin room"));
        h.room(QStringLiteral("101"), 4, 1);
        h.booking_r1(3, {{QStringLiteral("rtr1"), num(1)}});
        h.reservation(QStringLiteral("R2"), QStringLiteral("1"), house_fixture::guest_no(100),
                      {{QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("store"), QStringLiteral("Y")}});
        h.path(QStringLiteral("R2"), 1, may10.add_days(8), 2, 2, {{QStringLiteral("rtr2"), num(2)}});
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        db::cursor& w = d.f.session().at(QStringLiteral("w_rtyperes"));
        const auto& grid = *d.f.page().rtypegrid();
        // each work row's type with the requested rooms and description the grid keeps for it
        const auto rows = [&] {
            // Takes the types from the work table and the other figures from the grid's own cells,
            // so a row left over from another record shows in the text. A page of 20 is ample for
            // the two types used.
            const int code = w.index_of(QStringLiteral("rtype"));
            QStringList out;
            for (const db::row_view& r : w.read_page({}, 20)) {
                const QString t = r.values[size_t(code)].text().trimmed();
                out << t + u' ' + QString::number(grid.cell(t, QStringLiteral("number_r")).number().to_int()) + u' '
                           + grid.cell(t, QStringLiteral("des_rtype")).text().trimmed();
            }
            return out;
        };
        const QStringList r1{QStringLiteral("1 1 Four-bed room")};
        const QStringList r2{QStringLiteral("1 0 Four-bed room"), QStringLiteral("2 2 Twin room")};
        QCOMPARE(rows(), r1);
        // The first round goes to each reservation for the first time, the second goes back to
        // records already shown, where something kept from the earlier visit could come through.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(d.f.stand_on(QStringLiteral("R2")));
            QCOMPARE(rows(), r2);
            // The rows are written to the work table with each move. If they stayed pending there,
            // the next move or save would find changes nobody entered.
            QVERIFY(!w.has_pending());
            QCOMPARE(w.buffer_mode(), db::buffering::none);
            QVERIFY(d.f.stand_on(QStringLiteral("R1")));
            QCOMPARE(rows(), r1);
            QVERIFY(!w.has_pending());
        }
        // A move that changes cells only (R3 requests the same types as R2): the grid shows
        // the new cells without being reset, its rows told of their change alone.
        const QAbstractItemModel& model = *d.f.page().rtypegrid()->model();
        // Reads what the view displays, column 1 for the requested rooms and column 0 for the
        // description, whereas `rows` asks the grid for its cells. The two can part when the model
        // is not told of a change.
        const auto grid_rows = [&] {
            QStringList out;
            for (int r = 0; r < model.rowCount(); ++r)
                out << QString::number(model.index(r, 1).data().toString().trimmed().toDouble()) + u' '
                           + model.index(r, 0).data().toString().trimmed();
            return out;
        };
        h.reservation(QStringLiteral("R3"), QStringLiteral("1"), house_fixture::guest_no(101),
                      {{QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("store"), QStringLiteral("Y")}});
        // R3 requests both types, as R2 makes both show, but in other numbers: 3 and 1 in place of
        // 0 and 2. The set of rows is the same and only the cells differ.
        h.path(QStringLiteral("R3"), 1, may10.add_days(8), 2, 2, {{QStringLiteral("rtr1"), num(3)}, {QStringLiteral("rtr2"), num(1)}});
        QVERIFY(d.f.stand_on(QStringLiteral("R2")));
        QCOMPARE(grid_rows(), (QStringList{QStringLiteral("0 Four-bed room"), QStringLiteral("2 Twin room")}));
        // The spies are set after the move to R2, so they record the move from R2 to R3 and
        // nothing before it.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset), changes(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(d.f.stand_on(QStringLiteral("R3")));
        QCOMPARE(rows(), (QStringList{QStringLiteral("1 3 Four-bed room"), QStringLiteral("2 1 Twin room")}));
        QCOMPARE(grid_rows(), (QStringList{QStringLiteral("3 Four-bed room"), QStringLiteral("1 Twin room")}));
        // A reset would make the view drop its selection and scroll position, so a move between
        // equal sets of rows must do without one, while dataChanged still has to be sent.
        QCOMPARE(resets.count(), 0);
        QVERIFY(changes.count() > 0);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        QCOMPARE(grid_rows(), (QStringList{QStringLiteral("1 Four-bed room")}));
        // another desk's change of R2's request, seen by the next move to it
        db::cursor& other = h.session().open(QStringLiteral("s_reser_p"), QStringLiteral("o_reser_p"));
        other.set_order(QStringLiteral("lkey"));
        // The key is made of fixed widths: organisation and firm as 001001, the padded reservation
        // number, and the path number right-aligned in three places.
        QVERIFY(other.seek(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R2")) + QStringLiteral("  1"), db::seek_mode::exact));
        other.replace(QStringLiteral("rtr1"), num(1));
        other.replace(QStringLiteral("rtr2"), num(3));
        // The form can see the new requests only after this save.
        other.save();
        QVERIFY(d.f.stand_on(QStringLiteral("R2")));
        QCOMPARE(rows(), (QStringList{QStringLiteral("1 1 Four-bed room"), QStringLiteral("2 3 Twin room")}));
    }

    // Booked counts: a house that books beds counts the beds of the path's rooms of each type,
    // as the rooms page shows them (2 beds of a 4-bed room, not half a room); one that books
    // whole rooms counts rooms.
    void rtype_booked_as_the_rooms_page_counts_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<QString>("booked");
        // The same booking gives 2 when beds are counted and 0.5 when rooms are, since it takes 2
        // of the 4 beds of room 101.
        QTest::newRow("beds") << "" << "2";
        QTest::newRow("whole rooms") << "   Z" << "0.5";
    }
    void rtype_booked_as_the_rooms_page_counts()
    {
        QFETCH(QString, housetype2);
        QFETCH(QString, booked);
        house h(housetype2);
        four_bed_and_twin(h);
        // The path holds the booked share of the room, half of room 101, and the booking below
        // holds the 2 beds. Both are stored so that each mode finds its own figure and a mix-up of
        // the two shows.
        h.booking_r1(2, {{QStringLiteral("rtb1"), value(decimal::parse(QStringLiteral("0.5")).value())}});
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), num(2)}});
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        const auto& grid = *d.f.page().rtypegrid();
        QCOMPARE(grid.cell(QStringLiteral("1"), QStringLiteral("booked_r")).number(), decimal::parse(booked).value());
        // Type 2 has a room but no booking of this path, so its row shows 0 and is not missing.
        QVERIFY(grid.cell(QStringLiteral("2"), QStringLiteral("booked_r")).number().is_zero());
    }

    // The booked beds are kept between refreshes while the bookings and the rooms stand: a
    // booking another desk adds or gives back, a room given another type and a booking of
    // this desk not saved yet show at the next refresh; a commit to the day rows alone
    // leaves the counts as they are.
    void rtype_booked_follows_changes()
    {
        house h;
        four_bed_and_twin(h);
        h.booking_r1(3);
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), num(2)}});
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        db::cursor& w = d.f.session().at(QStringLiteral("w_rtyperes"));
        const auto& grid = *d.f.page().rtypegrid();
        // Gives one text for each work row, the type and its booked beds, such as "1 2" for two
        // beds booked in type 1.
        const auto booked = [&] {
            QStringList out;
            const int code = w.index_of(QStringLiteral("rtype"));
            for (const db::row_view& r : w.read_page({}, 20)) {
                const QString t = r.values[size_t(code)].text().trimmed();
                out << t + u' ' + QString::number(grid.cell(t, QStringLiteral("booked_r")).number().to_int());
            }
            return out;
        };
        reservation::stay_page& page = d.f.page();
        QCOMPARE(booked(), (QStringList{QStringLiteral("1 2"), QStringLiteral("2 0")}));
        // A second room of the same path, with one bed in room 201 of type 2. Only the count of
        // type 2 may rise.
        h.booking(QStringLiteral("R1"), 1, QStringLiteral("201"), {{QStringLiteral("beds"), num(1)}});
        page.refresh_page();
        QCOMPARE(booked(), (QStringList{QStringLiteral("1 2"), QStringLiteral("2 1")}));
        house_fixture::stay other;
        other.ident = QStringLiteral("R2");
        other.beds = decimal(1);
        other.number = 1;
        // Writes day rows for another reservation and no booking, so the counts must read the same
        // as before.
        h.days(other, may10, 2);
        page.refresh_page();
        QCOMPARE(booked(), (QStringList{QStringLiteral("1 2"), QStringLiteral("2 1")}));
        // Room 201 now counts under type 1. Its one bed moves over: 2 + 1 is 3 for type 1, and
        // type 2 falls to 0, though the booking itself was not touched.
        h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_room SET rtype = '1' WHERE trim(room) = '201'"));
        page.refresh_page();
        QCOMPARE(booked(), (QStringList{QStringLiteral("1 3"), QStringLiteral("2 0")}));
        // The booking of room 101 is marked as deleted, not removed from the table. Its 2 beds go
        // out of the count, and the 1 bed in room 201 is left.
        h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_reser_hq SET _del = 1 WHERE trim(room) = '101'"));
        page.refresh_page();
        QCOMPARE(booked(), (QStringList{QStringLiteral("1 1"), QStringLiteral("2 0")}));
        // this desk's booking before its save, then given up
        db::cursor& hq = d.f.session().at(QStringLiteral("s_reser_hq"));
        hq.set_order(QStringLiteral("lkey"));
        // The booking is found by organisation, firm, reservation, path number and room, the
        // fields of the order set just before.
        QVERIFY(hq.seek_fields({value(h.org()), value(h.firm()), value(house_fixture::ident(QStringLiteral("R1"))), num(1),
                                value(QStringLiteral("201"))},
                               db::seek_mode::exact));
        // Replaced in the form's own cursor and not saved: 1 bed becomes 2. Nothing is committed,
        // so a check for commits alone would keep the old count.
        hq.replace(QStringLiteral("beds"), num(2));
        page.refresh_page();
        QCOMPARE(booked(), (QStringList{QStringLiteral("1 2"), QStringLiteral("2 0")}));
        // Giving up the change must also be noticed, though again nothing was committed, and the
        // count goes back to 1.
        hq.revert_all();
        page.refresh_page();
        QCOMPARE(booked(), (QStringList{QStringLiteral("1 1"), QStringLiteral("2 0")}));
    }

    // What a request does to the path depends on the house mode. With whole rooms the beds follow
    // the number of rooms and the persons stay; in mode K the requested rooms also set the guests
    // of the type and, through them, the persons of the path.
    void rtype_requests_by_house_mode_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<int>("beds");
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("guests_of_type");
        // Three rooms requested give 3 in the beds field although each room has 2 beds, because
        // this house counts rooms there.
        QTest::newRow("whole rooms") << "   Z" << 3 << 2 << 0;
        QTest::newRow("mode K") << "    K" << 3 << 4 << 2;
    }
    void rtype_requests_by_house_mode()
    {
        QFETCH(QString, housetype2);
        QFETCH(int, beds);
        QFETCH(int, persons);
        QFETCH(int, guests_of_type);
        house h(housetype2);
        h.room(QStringLiteral("101"), 2, 1);
        h.room(QStringLiteral("102"), 2, 1);
        h.room(QStringLiteral("103"), 2, 1);
        // one room of type 1 requested, for no guests yet; two persons on the path
        h.booking_r1(2, {{QStringLiteral("rtr1"), num(1)}, {QStringLiteral("beds"), num(1)}, {QStringLiteral("nbrt1"), num(0)}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& grid = *d.f.page().rtypegrid();
        QVERIFY(grid.when());
        // The request goes from 1 room to 3. In mode K the guests of type 1 go from 0 to 2 with
        // it, and in the whole-room house they stay at 0.
        QVERIFY(grid.confirm_cell(QStringLiteral("1"), QStringLiteral("number_r"), num(3)));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(beds));
        QCOMPARE(d.f.path_number(QStringLiteral("nbrt1")), decimal(guests_of_type));
        // In mode K the persons are the guests of the requested types, here those of type 1 alone.
        // Otherwise the 2 persons of the path are left alone.
        if (housetype2.contains(u'K'))
            QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(guests_of_type));
        else
            QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(persons));
    }

    // The reservation guest fills in type, customer, invoice recipient and matchcode, and
    // a change of guest carries them along only where they were the guest.
    void guest_cascade_data()
    {
        QTest::addColumn<int>("customer");
        QTest::addColumn<int>("customer_after");
        QTest::addColumn<QString>("gco_after");
        // The customer is guest 100, the same as the reservation guest, so it changes to 200 along
        // with it, and the contact 77 is emptied because it belonged to the old customer.
        QTest::newRow("customer was the guest") << 100 << 200 << "";
        // The customer 300 was chosen apart from the guest. It stays, and so does its contact 77.
        QTest::newRow("customer of its own") << 300 << 300 << "77";
    }
    void guest_cascade()
    {
        QFETCH(int, customer);
        QFETCH(int, customer_after);
        QFETCH(QString, gco_after);
        house h;
        // The guest code carries a proposed type, 02, behind 49 blanks. It is there to be turned
        // down: the reservation already has type 01.
        h.code(QStringLiteral("guestcode"), QStringLiteral("VIP"), QString(49, u' ') + QStringLiteral("02"));
        h.guest(house_fixture::guest_no(100), {}, {{QStringLiteral("name1"), QStringLiteral("Berg")}});
        h.guest(house_fixture::guest_no(200), QStringLiteral("VIP"),
                {{QStringLiteral("name1"), QStringLiteral("Lind")}, {QStringLiteral("match1"), QStringLiteral("LIND")}});
        // The invoice recipient is guest 100 in both rows and so always follows, while the
        // customer varies by row. The two contacts are filled so that their clearing can be seen.
        h.booking_r1(2, {}, {{QStringLiteral("guest_g"), house_fixture::guest_no(customer)}, {QStringLiteral("guest_i"), house_fixture::guest_no(100)},
                             {QStringLiteral("guest_gco"), QStringLiteral("77")}, {QStringLiteral("guest_rco"), QStringLiteral("55")},
                             {QStringLiteral("match1"), QStringLiteral("BERG")}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        QCOMPARE(d.f.control(QStringLiteral("d_name2")).value().text().trimmed(), QStringLiteral("Berg"));
        type_in(d.f.control(QStringLiteral("i_guest_r")), value(house_fixture::guest_no(200)));
        const db::cursor& head = d.f.head();
        QCOMPARE(head.text(QStringLiteral("guest_g")), house_fixture::guest_no(customer_after));
        QCOMPARE(head.text(QStringLiteral("guest_gco")).trimmed(), gco_after);
        QCOMPARE(head.text(QStringLiteral("guest_i")), house_fixture::guest_no(200));
        // The contact of the reservation guest is cleared in both rows, since it belonged to guest
        // 100.
        QCOMPARE(head.text(QStringLiteral("guest_rco")).trimmed(), QString());
        // The matchcode goes with the customer and not with the guest: it turns into LIND only
        // where the customer changed.
        QCOMPARE(head.text(QStringLiteral("match1")).trimmed(), customer == 100 ? QStringLiteral("LIND") : QStringLiteral("BERG"));
        // A reservation showing a type keeps it.
        QCOMPARE(head.text(QStringLiteral("regcode")), QStringLiteral("01"));
        QCOMPARE(d.f.control(QStringLiteral("d_name2")).value().text().trimmed(), QStringLiteral("Lind"));
        // The same guest again changes nothing.
        const QString match = head.text(QStringLiteral("match1"));
        // A confirm without a change must not start the filling-in again.
        type_in(d.f.control(QStringLiteral("i_guest_r")), value(house_fixture::guest_no(200)));
        QCOMPARE(head.text(QStringLiteral("match1")), match);
        QCOMPARE(head.text(QStringLiteral("guest_g")), house_fixture::guest_no(customer_after));
    }

    // The guest's lines are kept between refreshes of one record: another desk's change of the
    // guest, and an unsaved change in this session, show at the next refresh all the same.
    void guest_lines_follow_changes()
    {
        house h;
        h.guest(house_fixture::guest_no(100), {}, {{QStringLiteral("name1"), QStringLiteral("Berg")}, {QStringLiteral("city"), QStringLiteral("Lund")}});
        h.booking_r1(2);
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        reservation::stay_page& page = d.f.page();
        const auto shown = [&](const char* name) { return d.f.control(QString::fromLatin1(name)).value().text().trimmed(); };
        // Two refreshes with nothing changed come first, so the lines are already kept when the
        // outside change is made.
        page.refresh_page();
        QCOMPARE(shown("d_name2"), QStringLiteral("Berg"));
        page.refresh_page();
        QCOMPARE(shown("d_zip_city"), QStringLiteral("Lund"));

        // Changes the guest by SQL, past the form. There is only one guest in this house, so the
        // statement needs no condition.
        h.raw_sql(QStringLiteral("hqshared"), QStringLiteral("UPDATE s_guest SET name1 = 'Holm', city = 'Ystad'"));
        page.refresh_page();
        QCOMPARE(shown("d_name2"), QStringLiteral("Holm"));
        QCOMPARE(shown("d_zip_city"), QStringLiteral("Ystad"));

        db::cursor& guest = d.f.session().at(QStringLiteral("s_guest"));
        guest.set_order(QStringLiteral("lkey"));
        // The key of the guest file is organisation and firm, then the guest number right-aligned
        // in ten places.
        QVERIFY(guest.seek(QStringLiteral("001001") + house_fixture::guest_no(100), db::seek_mode::exact));
        // This write is neither saved nor entered on the page; it stands only in the session's
        // buffer of the guest file.
        guest.replace(QStringLiteral("name1"), value(QStringLiteral("Dahl")));
        page.refresh_page();
        QCOMPARE(shown("d_name2"), QStringLiteral("Dahl"));
        // After the revert the name is Holm, as last stored by the other desk, and not the Berg
        // the page began with.
        guest.revert_all();
        page.refresh_page();
        QCOMPARE(shown("d_name2"), QStringLiteral("Holm"));
    }

    // Moving to and fro between the reservations of two guests shows each one's lines, and a
    // change of either guest made while the other one is shown, by another desk or unsaved in
    // this session, shows at the move back to it.
    void guest_lines_of_two_guests()
    {
        house h;
        h.guest(house_fixture::guest_no(100), {}, {{QStringLiteral("name1"), QStringLiteral("Berg")}, {QStringLiteral("city"), QStringLiteral("Lund")}});
        h.guest(house_fixture::guest_no(200), {}, {{QStringLiteral("name1"), QStringLiteral("Falk")}, {QStringLiteral("city"), QStringLiteral("Mora")}});
        h.booking_r1(2);
        h.reservation(QStringLiteral("R2"), QStringLiteral("1"), house_fixture::guest_no(200),
                      {{QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("store"), QStringLiteral("Y")}});
        h.path(QStringLiteral("R2"), 1, may10.add_days(8), 2, 2);
        desk d(h);
        const auto shown = [&](const char* name) { return d.f.control(QString::fromLatin1(name)).value().text().trimmed(); };
        // Moves to a reservation and checks both guest lines there. A failed check leaves only
        // this lambda, and the test goes on with the next move.
        const auto on = [&](const char* reservation, const char* name, const char* city) {
            QVERIFY(d.f.stand_on(QString::fromLatin1(reservation)));
            QCOMPARE(shown("d_name2"), QString::fromLatin1(name));
            QCOMPARE(shown("d_zip_city"), QString::fromLatin1(city));
        };
        // The second round comes back to guests already shown, which is where lines kept for the
        // wrong guest would appear.
        for (int round = 0; round < 2; ++round) {
            on("R1", "Berg", "Lund");
            on("R2", "Falk", "Mora");
        }
        // another desk's change of the guest not shown
        h.raw_sql(QStringLiteral("hqshared"),
                  QStringLiteral("UPDATE s_guest SET name1 = 'Holm', city = 'Ystad' WHERE name1 LIKE 'Berg%'"));
        on("R2", "Falk", "Mora");
        on("R1", "Holm", "Ystad");
        on("R2", "Falk", "Mora");
        // an unsaved change in this session, then its revert
        db::cursor& guest = d.f.session().at(QStringLiteral("s_guest"));
        guest.set_order(QStringLiteral("lkey"));
        QVERIFY(guest.seek(QStringLiteral("001001") + house_fixture::guest_no(100), db::seek_mode::exact));
        // Made while R2 is shown, so the page has no reason to look at guest 100 until the move
        // back.
        guest.replace(QStringLiteral("name1"), value(QStringLiteral("Dahl")));
        on("R1", "Dahl", "Ystad");
        on("R2", "Falk", "Mora");
        guest.revert_all();
        // The name is the stored Holm again. The unsaved Dahl must not survive in the kept lines
        // after its revert.
        on("R1", "Holm", "Ystad");
        on("R2", "Falk", "Mora");
    }

    // A guest of no type proposes its guest code's type over its user01 code's.
    void guest_proposes_a_type()
    {
        house h;
        // Both codes propose a type but hold it in different places: the guest code behind 49
        // blanks, the user01 code at its start. Guest 200 has both codes, so the result shows
        // which one wins.
        h.code(QStringLiteral("guestcode"), QStringLiteral("VIP"), QString(49, u' ') + QStringLiteral("02"));
        h.code(QStringLiteral("user01"), QStringLiteral("U1"), QStringLiteral("03"));
        h.guest(house_fixture::guest_no(200), QStringLiteral("VIP"), {{QStringLiteral("user01"), QStringLiteral("U1")}});
        h.guest(house_fixture::guest_no(300), {}, {{QStringLiteral("user01"), QStringLiteral("U1")}});
        // A proposal is made only for a reservation without a type, so it is blank here.
        // guest_cascade covers the case with a type.
        h.booking_r1(2, {}, {{QStringLiteral("regcode"), QStringLiteral("  ")}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        type_in(d.f.control(QStringLiteral("i_guest_r")), value(house_fixture::guest_no(200)));
        QCOMPARE(d.f.head().text(QStringLiteral("regcode")), QStringLiteral("02"));
        // A proposed type brings its flags with it, as a typed one does: 02 is an allotment, and
        // its quota is 0.
        QCOMPARE(d.f.head().text(QStringLiteral("quota")), QStringLiteral("0"));
    }

    // The contacts of the guest, a stored contact that is none of them, and no contact.
    void contact_list()
    {
        house h;
        // The guest's name3 is what the entry for no contact shows at the end of the list.
        h.guest(house_fixture::guest_no(100), {}, {{QStringLiteral("name3"), QStringLiteral("Firm Berg")}});
        for (int c = 1; c <= 3; ++c)
            h.guest(house_fixture::guest_no(100 + c), {},
                    {{QStringLiteral("guestma"), house_fixture::guest_no(100)}, {QStringLiteral("name2"), QStringLiteral("Contact %1").arg(c)}});
        // 999 is none of the three contacts of guest 100. The list has to offer it all the same,
        // or the box could not show what is stored.
        h.booking_r1(2, {}, {{QStringLiteral("guest_rco"), house_fixture::guest_no(999)}, {QStringLiteral("count"), num(1)}});
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        // The path navigator shows the path of the reservation's paths.
        QCOMPARE(d.f.control(QStringLiteral("d_count")).value().text(), QStringLiteral("1/1"));
        auto& list = static_cast<QComboBox&>(*d.f.control(QStringLiteral("i_guest_rco")).widget());
        // Three contacts, the stored number 999 and the entry for no contact make five.
        QCOMPARE(list.count(), 5);
        // the contacts in their order, the stored number that is none of them, no contact last
        const QStringList expected{QStringLiteral("Contact 1"), QStringLiteral("Contact 2"), QStringLiteral("Contact 3"),
                                   QStringLiteral(" - 999"), QStringLiteral(" - Firm Berg")};
        for (int i = 0; i < list.count(); ++i)
            QCOMPARE(list.itemText(i), expected[i]);
        // The control gives the number without the padding it is stored with.
        QCOMPARE(d.f.control(QStringLiteral("i_guest_rco")).value().text(), QStringLiteral("999"));
        // The list and the plain name line share the place: a guest with contacts shows the list
        // and hides d_name3.
        QVERIFY(list.isVisibleTo(&d.f.page()));
        QVERIFY(!d.f.control(QStringLiteral("d_name3")).widget()->isVisibleTo(&d.f.page()));
    }

    // The contact list is kept between refreshes of one guest and follows another desk's
    // commit and this session's own writes to the guest file.
    void contact_list_follows_changes()
    {
        house h;
        h.guest(house_fixture::guest_no(100), {}, {{QStringLiteral("name3"), QStringLiteral("Firm Berg")}});
        h.guest(house_fixture::guest_no(101), {},
                {{QStringLiteral("guestma"), house_fixture::guest_no(100)}, {QStringLiteral("name2"), QStringLiteral("Contact 1")}});
        // Guest 102 exists from the start but belongs to no one. Setting its guestma field later
        // turns it into a contact without a new record.
        h.guest(house_fixture::guest_no(102), {}, {{QStringLiteral("name2"), QStringLiteral("Contact 2")}});
        h.booking_r1(2);
        desk d(h);
        QVERIFY(d.f.stand_on(QStringLiteral("R1")));
        auto& list = static_cast<QComboBox&>(*d.f.control(QStringLiteral("i_guest_rco")).widget());
        // Refreshes the page first and then reads the list, so each call asks whether one refresh
        // is enough to bring the change in.
        const auto listed = [&] {
            d.f.page().refresh_page();
            QStringList texts;
            for (int i = 0; i < list.count(); ++i)
                texts << list.itemText(i);
            return texts.join(u'|');
        };
        QCOMPARE(listed(), QStringLiteral("Contact 1| - Firm Berg"));
        // The second call finds nothing changed and must give the same list, neither emptied nor
        // with its entries doubled.
        QCOMPARE(listed(), QStringLiteral("Contact 1| - Firm Berg"));
        const QString master = house_fixture::guest_no(100), second = house_fixture::guest_no(102);
        // One step of the test: a text for the failure message, the write, and the list expected
        // after it.
        struct change {
            const char* what;
            std::function<void()> write;
            const char* shown;
        };
        // The steps build on one another, so their order is fixed: 102 becomes a contact, is
        // renamed so that it sorts to the front, and is let go again. The first two write past the
        // form, the third through the form's own session.
        const change changes[] = {
            {"another desk's new contact",
             [&] { h.raw_sql(QStringLiteral("hqshared"), QStringLiteral("UPDATE s_guest SET guestma = '%1' WHERE guest = '%2'").arg(master, second)); },
             "Contact 1|Contact 2| - Firm Berg"},
            {"another desk's renamed contact",
             [&] { h.raw_sql(QStringLiteral("hqshared"), QStringLiteral("UPDATE s_guest SET name2 = 'Contact 0' WHERE guest = '%1'").arg(second)); },
             "Contact 0|Contact 1| - Firm Berg"},
            {"this session's write",
             [&] {
                 d.f.session().execute(QStringLiteral("UPDATE s_guest SET guestma = ? WHERE guest = ?"), {value(QString()), value(second)});
             },
             "Contact 1| - Firm Berg"},
        };
        for (const change& c : changes) {
            c.write();
            // The text of the step is given with the check, since the line number alone would not
            // tell which of the three failed.
            QVERIFY2(listed() == QLatin1String(c.shown), c.what);
        }
    }

    // A contact chosen in the list, and one pasted as a number, is stored as every guest
    // number is, right-aligned in ten characters; the customer's contact follows it.
    void contact_stored_as_a_guest_number()
    {
        house h;
        h.guest(house_fixture::guest_no(100), {}, {{QStringLiteral("name3"), QStringLiteral("Firm Berg")}});
        // The numbers have three and four digits, so the padding to ten characters differs between
        // them.
        for (int c : {101, 102, 1231})
            h.guest(house_fixture::guest_no(c), {},
                    {{QStringLiteral("guestma"), house_fixture::guest_no(100)}, {QStringLiteral("name2"), QStringLiteral("Contact %1").arg(c)}});
        h.booking_r1(2);
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        forms::form_control& box = d.f.control(QStringLiteral("i_guest_rco"));
        auto& list = static_cast<QComboBox&>(*box.widget());
        const int at = list.findText(QStringLiteral("Contact 102"));
        QVERIFY(at >= 0);
        list.setCurrentIndex(at);
        // setCurrentIndex only moves the list. Qt sends activated when a user picks an entry, so
        // the signal is sent by hand to stand for the choice.
        emit list.activated(at);
        QCOMPARE(d.f.head().text(QStringLiteral("guest_rco")), house_fixture::guest_no(102));
        // The customer is the same guest as the reservation guest here, so its contact changes
        // along.
        QCOMPARE(d.f.head().text(QStringLiteral("guest_gco")), house_fixture::guest_no(102));
        // The number comes with a blank on each side, as pasted text may. It has to be trimmed
        // before it is aligned, or the stored text would match no guest.
        type_in(box, value(QStringLiteral(" 1231 ")));
        QCOMPARE(d.f.head().text(QStringLiteral("guest_rco")), house_fixture::guest_no(1231));
        QCOMPARE(d.f.head().text(QStringLiteral("guest_gco")), house_fixture::guest_no(1231));
        // The box shows the bare number while the head holds it padded.
        QCOMPARE(box.value().text(), QStringLiteral("1231"));
        // In edit mode this button saves and ends the editing, which the next line checks before
        // the stored row is read.
        d.f.bar->cmdadd_click();
        QVERIFY(!d.f.bar->editmode());
        QString stored;
        // Reads the row in the house's own session and not in the form's buffers, so it proves
        // what was saved. Returning false ends the reading after the first row.
        h.session().read_rows(QStringLiteral("SELECT guest_rco, guest_gco FROM s_reser WHERE ident = ?"),
                              {value(house_fixture::ident(QStringLiteral("R1")))}, [&](const std::vector<value>& r) {
                                  stored = r[0].text() + u'|' + r[1].text();
                                  return false;
                              });
        QCOMPARE(stored, house_fixture::guest_no(1231) + u'|' + house_fixture::guest_no(1231));
    }

    // A package fits the stay to its rules and brings its price at the arrival. 10 May 2030
    // is a Friday: a Saturday package moves the stay a day on, a Friday one leaves it.
    void package_fitting_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<int>("nights");
        QTest::addColumn<int>("fitted");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QString>("price");
        // The nights go to the nearest multiple of 7: 10 is 3 away from 7 and 4 from 14, so it
        // becomes 7, while 11 is nearer to 14.
        QTest::newRow("fixed 7, 10 nights") << "P7" << 10 << 7 << 0 << "700.00";
        QTest::newRow("fixed 7, 11 nights") << "P7" << 11 << 14 << 0 << "700.00";
        // 3 nights are nearer to 0 than to 7, but a package lasts at least one full period.
        QTest::newRow("fixed 7, 3 nights") << "P7" << 3 << 7 << 0 << "700.00";
        QTest::newRow("at least 3") << "M3" << 2 << 3 << 0 << "0.00";
        // The stay moves as a whole, from Friday to Saturday, and keeps its 2 nights.
        QTest::newRow("Saturdays") << "SAT" << 2 << 2 << 1 << "0.00";
        QTest::newRow("Fridays") << "FRI" << 2 << 2 << 0 << "0.00";
        // An article for extra days lifts the weekday rule, so the Friday arrival stays.
        QTest::newRow("Saturdays, with extra days") << "SATX" << 2 << 2 << 0 << "0.00";
        QTest::newRow("none") << "" << 2 << 2 << 0 << "0.00";
    }
    void package_fitting()
    {
        QFETCH(QString, package);
        QFETCH(int, nights);
        QFETCH(int, fitted);
        QFETCH(int, moved);
        QFETCH(QString, price);
        house h;
        // The rules stand in the article: incfix is a fixed length, incmin a least length, weekday
        // the arrival day with 5 for Friday and 6 for Saturday. st_incl makes the article a
        // package.
        h.article(QStringLiteral("P7"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("incfix"), num(7)}});
        h.article(QStringLiteral("M3"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("incmin"), num(3)}});
        h.article(QStringLiteral("SAT"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("weekday"), QStringLiteral("6")}});
        h.article(QStringLiteral("FRI"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("weekday"), QStringLiteral("5")}});
        h.article(QStringLiteral("SATX"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("weekday"), QStringLiteral("6")},
                                           {QStringLiteral("addday"), QStringLiteral("EXTRA")}});
        // Only P7 has a price, valid from 1 January and so before the arrival. The other packages
        // must bring 0.00 and not fail for want of a price.
        h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("P7")}, {QStringLiteral("pricedate"), value(ymd(2030, 1, 1))},
                                                 {QStringLiteral("pricea"), value(dec("700"))}, {QStringLiteral("pricec"), QStringLiteral("EUR ")}});
        // Nights and departure are set to agree with each other, as the fitting starts from the
        // stay it finds. The arrival hour, 14, and the departure hour, 10, differ so that a swap
        // would show.
        h.booking_r1(2, {{QStringLiteral("nights"), num(nights)},
                         {QStringLiteral("departure"), value(xbase::datetime::from_parts(may10.add_days(nights), 10))}},
                     {{QStringLiteral("arrival"), value(xbase::datetime::from_parts(may10, 14))}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& inclusive = d.f.control(QStringLiteral("i_inclusive"));
        type_in(inclusive, value(package));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(fitted));
        QCOMPARE(d.f.path().stamp(QStringLiteral("arrival")), xbase::datetime::from_parts(may10.add_days(moved), 14));
        // The departure is the moved arrival day plus the fitted nights, with each end keeping its
        // own hour. For SAT that is 11 May at 14 and 13 May at 10.
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")), xbase::datetime::from_parts(may10.add_days(moved + fitted), 10));
        // The price is written with two decimals before it is compared, so 700 and 700.00 count as
        // the same. It is one price for the package: 14 nights of P7 bring 700.00 as 7 nights do.
        QCOMPARE(xbase::str(d.f.head().number(QStringLiteral("incprice")), 10, 2).trimmed(), price);
        QCOMPARE(d.f.head().text(QStringLiteral("incdes")).trimmed(), package.isEmpty() ? QString() : QStringLiteral("Article ") + package);
        // The fitting writes to the path; the box on the page has to follow without being entered.
        QCOMPARE(d.f.control(QStringLiteral("i_nights")).value().number(), decimal(fitted));
    }

    // "*SPLIT" is a package of the reservation even when disabled, never of a path; the
    // price is the one of the latest row not after the arrival.
    void package_lists_and_prices()
    {
        house h;
        // Both this article and OFF are disabled. OFF must be missing from both lists, which shows
        // that "*SPLIT" is let through by its name and not because the mark is ignored.
        h.article(QStringLiteral("*SPLIT"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("disable"), QStringLiteral("Y")}});
        h.article(QStringLiteral("OFF"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("disable"), QStringLiteral("Y")}});
        h.article(QStringLiteral("HB"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}});
        // The price is 100 from 1 January and 120 from 1 July. R1 arrives on 30 June, the last day
        // of the old price, and R2 on 1 July, the first day of the new one.
        for (const auto& [day, p] : {std::pair{ymd(2030, 1, 1), "100"}, std::pair{ymd(2030, 7, 1), "120"}})
            h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("HB")}, {QStringLiteral("pricedate"), value(day)},
                                                     {QStringLiteral("pricea"), value(dec(p))}, {QStringLiteral("pricec"), QStringLiteral("EUR ")}});
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), house_fixture::guest_no(100),
                      {{QStringLiteral("arrival"), value(xbase::datetime::from_parts(ymd(2030, 6, 30), 14))}});
        h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 30), 2, 2);
        h.reservation(QStringLiteral("R2"), QStringLiteral("2"), house_fixture::guest_no(100),
                      {{QStringLiteral("arrival"), value(xbase::datetime::from_parts(ymd(2030, 7, 1), 14))}});
        h.path(QStringLiteral("R2"), 1, ymd(2030, 7, 1), 2, 2);
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        // Gives the codes behind the entries of a list, not their texts. The empty code at the
        // front is the choice of no package.
        auto codes = [&](const QString& name) {
            QStringList out;
            forms::form_control& c = d.f.control(name);
            if (!forms::enter(c))   // the list is made on entering
                return out;
            auto& box = static_cast<QComboBox&>(*c.widget());
            for (int i = 0; i < box.count(); ++i)
                out << box.itemData(i).toString();
            return out;
        };
        const QStringList whole = codes(QStringLiteral("i_inclusive"));
        const QStringList of_path = codes(QStringLiteral("i_incl"));
        QCOMPARE(whole, (QStringList{QString(), QStringLiteral("*SPLIT"), QStringLiteral("HB")}));
        QCOMPARE(of_path, (QStringList{QString(), QStringLiteral("HB")}));
        type_in(d.f.control(QStringLiteral("i_inclusive")), value(QStringLiteral("HB")));
        QCOMPARE(d.f.head().number(QStringLiteral("incprice")), dec("100"));
        // A path may not take "*SPLIT".
        type_in(d.f.control(QStringLiteral("i_incl")), value(QStringLiteral("HB")));
        QCOMPARE(d.f.path().text(QStringLiteral("incl")).trimmed(), QStringLiteral("HB"));
        // Gives up the changes to R1 and ends the editing, which must be over before R2 can be
        // opened for change.
        d.f.bar->cmdedit_click(true);   // undo
        QVERIFY(!d.f.bar->editmode());
        QVERIFY(d.f.edit(QStringLiteral("R2")));
        type_in(d.f.control(QStringLiteral("i_inclusive")), value(QStringLiteral("HB")));
        // A price dated on the arrival day itself already counts, so the rule is "not after" and
        // not "before".
        QCOMPARE(d.f.head().number(QStringLiteral("incprice")), dec("120"));
    }

    // One entry driven by code and the same entry typed at the keyboard leave the same
    // buffers: the steps of a control are the same for both.
    void driven_equals_typed()
    {
        // Runs the whole entry once and returns the resulting buffers as text. Each call builds
        // its own house, so both runs start from the same data. Trouble on the way is returned as
        // text too and so shows up in the comparison.
        auto entry = [](bool typed) {
            house h;
            h.code(QStringLiteral("guestcode"), QStringLiteral("VIP"));
            h.guest(house_fixture::guest_no(200), QStringLiteral("VIP"), {{QStringLiteral("match1"), QStringLiteral("LIND")}});
            h.room(QStringLiteral("101"), 20);
            h.booking_r1(2, {}, {{QStringLiteral("regcode"), QStringLiteral("  ")}});
            desk d(h);
            if (typed) {
                d.f.show();
                d.f.activateWindow();
                // Key presses reach a control only with the focus, and the focus needs an active
                // window. The driven run needs neither and leaves the form hidden.
                if (!QTest::qWaitForWindowActive(&d.f))
                    return QStringList{QStringLiteral("window not active")};
            }
            if (!d.f.edit(QStringLiteral("R1")))
                return QStringList{QStringLiteral("no edit")};
            // The order is part of the test, since the entries act on one another: the nights come
            // before the arrival, so the later arrival has to carry the departure along.
            const std::pair<const char*, value> steps[] = {
                {"i_regcode", value(QStringLiteral("01"))}, {"i_nights", num(4)}, {"i_number", num(3)},
                {"i_guest_r", value(house_fixture::guest_no(200))}, {"i_arrival", value(ymd(2030, 5, 11))}};
            for (const auto& [name, v] : steps) {
                forms::form_control& c = d.f.control(QString::fromLatin1(name));
                // The driven way ignores the answers of the three steps, as the typed way has none
                // to look at. A refusal would show in the buffers.
                if (!typed) {
                    forms::enter(c);
                    forms::set(c, v);
                    forms::confirm(c);
                    continue;
                }
                QWidget* w = c.widget();
                w->setFocus(Qt::TabFocusReason);
                // The keys go to the widget that really has the focus after setFocus, which may be
                // an inner one, such as the editor inside a box.
                QWidget* keys = QApplication::focusWidget();
                // everything selected, the caret at the start (as a user's Shift+Home)
                QTest::keyClick(keys, Qt::Key_End);
                QTest::keyClick(keys, Qt::Key_Home, Qt::ShiftModifier);
                // Turns the value into what a user would type for it: dates in the date format of
                // the program, numbers as digits, texts as they are.
                const QString text = v.is_date() ? xbase::dtoc(v.as_date()) : v.is_numeric() ? QString::fromStdString(v.number().to_string()) : v.text();
                QTest::keyClicks(keys, text);
                // Leaving the field with Tab is what confirms a typed entry, in place of the
                // confirm call of the driven way.
                QTest::keyClick(keys, Qt::Key_Tab);
            }
            QStringList out;
            const db::cursor& hd = d.f.head();
            const db::cursor& p = d.f.path();
            for (const char* f : {"regcode", "quota", "store", "guest_r", "guest_g", "guest_i", "match1"})
                out << QString::fromLatin1(f) + u'=' + hd.text(QString::fromLatin1(f)).trimmed();
            for (const char* f : {"nights", "number", "beds"})
                out << QString::fromLatin1(f) + u'=' + QString::fromStdString(p.number(QString::fromLatin1(f)).to_string());
            // The stamps are written with their time, so an hour lost in only one of the two ways
            // is found as well.
            out << QStringLiteral("arrival=") + xbase::ttoc1(p.stamp(QStringLiteral("arrival")))
                << QStringLiteral("departure=") + xbase::ttoc1(p.stamp(QStringLiteral("departure")));
            long long days = 0;
            d.f.session().at(QStringLiteral("s_reser_d")).scan({}, [&](db::cursor& c) {
                days += c.text(QStringLiteral("ident")).trimmed() == u"R1";
                return true;
            });
            out << QStringLiteral("days=%1").arg(days);
            return out;
        };
        const QStringList driven = entry(false);
        // The driven run is first held against fixed values, or two equally wrong runs would pass.
        // The arrival typed as a bare date is at midnight, and 11 May plus 4 nights gives 15 May
        // at 10 o'clock. The day rows are still the two from when the type was entered.
        QCOMPARE(driven.join(u' '), QStringLiteral("regcode=01 quota=1 store=Y guest_r=200 guest_g=200 guest_i=200 match1=LIND "
                                                   "nights=4 number=3 beds=3.0 arrival=20300511000000 departure=20300515100000 days=2"));
        QCOMPARE(entry(true).join(u' '), driven.join(u' '));
    }

    // A new installation's texts label every prompt and column of the page.
    void seed_texts_label_the_page()
    {
        house h;
        h.booking_r1(2);
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        QStringList missing;
        // Visits the controls of the page and looks at the prompts only. A prompt counts as
        // unlabelled when its text is blank or contains three asterisks. Returning true goes on to
        // the next control, so the failure lists all of them together.
        forms::walk_controls(&d.f.page(), [&](forms::form_control& c) {
            if (auto* p = dynamic_cast<nelvprompt*>(&c))
                if (p->full_text().contains(QStringLiteral("***")) || p->full_text().trimmed().isEmpty())
                    missing << p->objectName();
            return true;
        });
        // Grid columns are not reached as prompts, so their captions are checked on their own.
        for (const forms::grid_column* c : d.f.page().rtypegrid()->columns())
            if (c->caption.contains(QStringLiteral("***")))
                missing << c->header;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        QCOMPARE(d.f.page().rtypegrid()->columns()[1]->caption, QStringLiteral("Req."));
    }

    // A guest drops only from the system's own guest cells of the same guest file; the
    // guest windows' buttons wait for the guest form.
    void guest_drops()
    {
        house h;
        h.guest(house_fixture::guest_no(200), {}, {{QStringLiteral("name1"), QStringLiteral("Lind")}});
        // The contact 55 is stored so that the accepted drop can be seen to clear it, as typing
        // another guest does.
        h.booking_r1(2, {}, {{QStringLiteral("guest_rco"), QStringLiteral("55")}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        QWidget* box = d.f.control(QStringLiteral("i_guest_r")).widget();
        // Sends the drop straight to the box and returns whether it was accepted. It deletes the
        // data afterwards, so each call needs a new object, and `m` must not be used again.
        auto drop = [&](QMimeData* m) {
            QDropEvent e(QPointF(5, 5), Qt::CopyAction, m, Qt::LeftButton, Qt::NoModifier);
            // as the window system hands a drop to the widget under the pointer
            static_cast<QObject*>(box)->event(&e);
            delete m;
            return e.isAccepted();
        };
        auto* plain = new QMimeData;
        plain->setText(house_fixture::guest_no(200));
        // The text is a valid guest number, and still the drop is refused: what counts is where
        // the data comes from, not what it says.
        QVERIFY(!drop(plain));
        // The firm is 002 here, while the house works with 001. The same number could be another
        // guest there.
        QVERIFY(!drop(forms::make_guest_drag(QStringLiteral("001002"), house_fixture::guest_no(200))));
        QCOMPARE(d.f.head().text(QStringLiteral("guest_r")), house_fixture::guest_no(100));
        QVERIFY(drop(forms::make_guest_drag(QStringLiteral("001001"), house_fixture::guest_no(200))));
        QCOMPARE(d.f.head().text(QStringLiteral("guest_r")), house_fixture::guest_no(200));
        // A drop sets off the same filling-in as a typed number: invoice recipient, contact and
        // name line all follow.
        QCOMPARE(d.f.head().text(QStringLiteral("guest_i")), house_fixture::guest_no(200));
        QCOMPARE(d.f.head().text(QStringLiteral("guest_rco")).trimmed(), QString());
        QCOMPARE(d.f.control(QStringLiteral("d_name2")).value().text().trimmed(), QStringLiteral("Lind"));
        // No guest form is registered in this test, so there is nothing the two buttons could
        // open.
        for (const char* b : {"f_button_g1", "f_button_c"})
            QVERIFY(!d.f.page().findChild<QWidget*>(QString::fromLatin1(b))->isEnabled());
    }

    // A guest number is typed as the clerk knows it (no leading blanks): the box keeps it
    // right-aligned, as the guest file numbers its guests, and so finds the guest.
    void typed_guest_number_found()
    {
        house h;
        h.guest(house_fixture::guest_no(4), {}, {{QStringLiteral("name1"), QStringLiteral("Rossi")}});
        // The reservation starts with ten blanks for its guest. The keys then go into an empty box
        // and not in between the digits of another number.
        h.booking_r1(2, {}, {{QStringLiteral("guest_r"), QString(10, u' ')}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& box = d.f.control<nelvtextbox>(QStringLiteral("i_guest_r"));
        QVERIFY(forms::enter(box));
        QTest::keyClicks(&box, QStringLiteral("4"));  // into a box of no guest, as typed
        // While typing, the box shows just what was typed. The alignment comes with the confirm,
        // as moving the digit earlier would disturb the caret.
        QCOMPARE(box.text(), QStringLiteral("4"));
        QVERIFY(forms::confirm(box));
        QCOMPARE(d.f.head().text(QStringLiteral("guest_r")), house_fixture::guest_no(4));
        QCOMPARE(d.f.control(QStringLiteral("d_name2")).value().text().trimmed(), QStringLiteral("Rossi"));
    }

    // A name typed in place of the number finds the one guest whose match code begins with
    // it; a name of none or of several guests leaves the box empty and opens the guest form
    // to choose in.
    void typed_guest_name_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("guest");
        QTest::addColumn<bool>("picker");
        // The typed text is in lower case and the matchcode in capitals, so the search must not
        // depend on case.
        QTest::newRow("one guest") << "ros" << house_fixture::guest_no(4) << false;
        // LI begins both LIND ANNA and LINDQVIST SARA. Neither may be picked by chance, so the
        // field is left blank and the guest form opens.
        QTest::newRow("several") << "LI" << QString(10, u' ') << true;
        QTest::newRow("none") << "Zorn" << QString(10, u' ') << true;
        // Digits are taken as a number and not looked up as a name. There is no guest 5 in this
        // house, yet the number is stored and no form opens.
        QTest::newRow("a number") << "5" << house_fixture::guest_no(5) << false;
    }
    void typed_guest_name()
    {
        QFETCH(QString, typed);
        QFETCH(QString, guest);
        QFETCH(bool, picker);
        house h;
        h.guest(house_fixture::guest_no(4), {}, {{QStringLiteral("name1"), QStringLiteral("Rossi")}, {QStringLiteral("match1"), QStringLiteral("ROSSI MARCO")}});
        h.guest(house_fixture::guest_no(6), {}, {{QStringLiteral("match1"), QStringLiteral("LIND ANNA")}});
        h.guest(house_fixture::guest_no(7), {}, {{QStringLiteral("match1"), QStringLiteral("LINDQVIST SARA")}});
        h.booking_r1(2);
        int opened = 0;
        // Registers a plain form in place of the guest form, just to count how often it is opened.
        // The function refers to the local counter, so the entry is removed at the end of the
        // test.
        forms::form_registry::add_form(QStringLiteral("s_guest"), [&](std::span<const value>) -> nelvform* {
            ++opened;
            auto* f = new nelvform(QStringLiteral("s_guest"));
            f->setAttribute(Qt::WA_DeleteOnClose);
            f->start();
            return f;
        });
        {
            // The inner block ends the desk while the registration still stands.
            desk d(h);
            QVERIFY(d.f.edit(QStringLiteral("R1")));
            type_in(d.f.control(QStringLiteral("i_guest_r")), value(typed));
            // Lets queued events run before the results are read, so an opening that was put off
            // until after the entry is counted too.
            QCoreApplication::processEvents();
            QCOMPARE(d.f.head().text(QStringLiteral("guest_r")), guest);
            QCOMPARE(d.f.control(QStringLiteral("i_guest_r")).value().text(), guest.trimmed());
            QCOMPARE(opened, picker ? 1 : 0);
            // The button keeps the opened picker in its property prop1. The picker is a window of
            // its own, so it is deleted here before the desk goes; in the rows that open none
            // there is nothing to delete.
            if (auto* kept = d.f.page().findChild<QPushButton*>(QStringLiteral("f_button_g1"))->property("prop1").value<QObject*>())
                delete kept;
        }
        forms::form_registry::remove(QStringLiteral("s_guest"));
    }

    // With the guest form registered the guest button opens it as the picker of i_guest_r on
    // this form, in the house's guest file, and a second click brings the same window back.
    void guest_button_opens_the_picker()
    {
        house h;
        h.booking_r1(2);
        // The arguments of each opening are copied, as the span only refers to values that belong
        // to the caller and may be gone afterwards.
        std::vector<std::vector<value>> opened;
        // QPointer turns null when the form is deleted, so the reference cannot be left pointing
        // at a picker that is gone.
        QPointer<nelvform> picker;
        forms::form_registry::add_form(QStringLiteral("s_guest"), [&](std::span<const value> args) -> nelvform* {
            opened.emplace_back(args.begin(), args.end());
            picker = new nelvform(QStringLiteral("s_guest"));
            picker->start();
            return picker;
        });
        {
            desk d(h);
            QVERIFY(d.f.stand_on(QStringLiteral("R1")));
            auto* button = d.f.page().findChild<QPushButton*>(QStringLiteral("f_button_g1"));
            // The counterpart to guest_drops: with the form registered, the button is open, even
            // when the record is not being edited.
            QVERIFY(button->isEnabled());
            button->click();
            QCOMPARE(opened.size(), size_t(1));
            const std::vector<value>& a = opened[0];
            // The four arguments are the organisation, the firm, the name of the control to fill,
            // and an object that stands for the calling form.
            QCOMPARE(a.size(), size_t(4));
            QCOMPARE(a[0].text() + a[1].text(), d.f.corgc() + d.f.cfirmc());
            QCOMPARE(a[2].text(), QStringLiteral("i_guest_r"));
            QVERIFY(a[3].is_object());
            // The picker gets its caller wrapped as an object value, so the test unwraps it and
            // checks that it leads back to this very form.
            const auto caller = std::dynamic_pointer_cast<const forms::form_object>(a[3].as_object());
            QVERIFY(caller && caller->form() == &d.f);
            button->click();
            // The count stays at 1: the picker is still there and is brought back, not made a
            // second time.
            QCOMPARE(opened.size(), size_t(1));
            delete picker.data();  // a picker closes itself after its take-over
            // With its picker gone, the button must notice that and open a new one rather than
            // reach for the deleted window.
            button->click();
            QCOMPARE(opened.size(), size_t(2));
            delete picker.data();
        }
        forms::form_registry::remove(QStringLiteral("s_guest"));
    }
};

// Supplies main with an application object and runs the slots of the class. The include below it
// is needed because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(test_stay_page)
#include "test_stay_page.moc"
