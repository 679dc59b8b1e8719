// The stay page of the reservation form on a small host form: persons and beds by house
// mode, the gender groups, the stay dates, the reservation type, the free count, the
// room-type request grid, the guest with what it fills in, and the packages.
#include <QtTest>

#include "framework/forms/nelvspinner.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/os/clock.h"
#include "stay_host.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using stay_test::host_form;
using xbase::decimal;
using xbase::value;

namespace {

const xbase::date may10 = ymd(2030, 5, 10);

value num(long long n) { return value(decimal(n)); }

// A house with `housetype2`, one reservation R1 of a counting type "01" and its path of
// `persons` guests over two nights from 10 May 2030.
struct house : house_fixture {
    explicit house(const QString& housetype2 = {}, const fixtures::row& more = {})
    {
        fixtures::row r{{QStringLiteral("housetype2"), housetype2}, {QStringLiteral("showf_b"), num(30)},
                        {QStringLiteral("showf_rt"), num(30)}};
        r.insert(r.end(), more.begin(), more.end());
        house_fixture::house(r);
        // type 01 counts (position 2), 02 an allotment (2 and 3), 03 neither, 04 parks stays
        code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral(" Y      ") + QString(40, u' '), QStringLiteral("Booking"));
        code(QStringLiteral("regcode"), QStringLiteral("02"), QStringLiteral(" YY     ") + QString(40, u' '), QStringLiteral("Allotment"));
        code(QStringLiteral("regcode"), QStringLiteral("03"), QStringLiteral("   ") + QString(40, u' '), QStringLiteral("Option"));
        code(QStringLiteral("regcode"), QStringLiteral("04"), QStringLiteral("2Y       Y") + QString(40, u' '), QStringLiteral("Waiting"));
        for (int d = 0; d <= 7; ++d)
            code(QStringLiteral("weekday"), QString::number(d), {}, QStringLiteral("day%1").arg(d));
    }
    void booking_r1(long long persons, const fixtures::row& path_fields = {}, const fixtures::row& head_fields = {})
    {
        fixtures::row hf{{QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("store"), QStringLiteral("Y")},
                         {QStringLiteral("quota"), QStringLiteral("1")}, {QStringLiteral("reduce_q"), QStringLiteral("Y")}};
        hf.insert(hf.end(), head_fields.begin(), head_fields.end());
        reservation(QStringLiteral("R1"), QStringLiteral("1"), guest_no(100), hf);
        path(QStringLiteral("R1"), 1, may10, 2, persons, path_fields);
    }
};

struct desk {
    stay_test::installed inst;
    host_form f;
    explicit desk(house& h) : inst(h) { f.start(); }
};

void type_in(forms::form_control& c, const value& v)
{
    QVERIFY(forms::enter(c));
    forms::set(c, v);
    QVERIFY(forms::confirm(c));
}

}  // namespace

class test_stay_page : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("ANNA      ");
        framework::g().user.g_userorg = QStringLiteral("001");
        framework::g().user.g_userfirm = QStringLiteral("001");
    }

    // Persons carry beds along unless the house says otherwise; a spin step never takes
    // beds above 998 nor below 0, a typed change never below 0.
    void persons_carry_beds_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<int>("beds");
        QTest::addColumn<int>("step");      // 0: type `typed`
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("beds_after");
        QTest::newRow("step up") << "" << 5 << 1 << 0 << 6 << 6;
        QTest::newRow("step up at 998") << "" << 998 << 1 << 0 << 6 << 998;
        QTest::newRow("step up at 999") << "" << 999 << 1 << 0 << 6 << 999;
        QTest::newRow("step down at 0") << "" << 0 << -1 << 0 << 4 << 0;
        QTest::newRow("typed down") << "" << 4 << 0 << 3 << 3 << 2;
        QTest::newRow("typed to 0") << "" << 2 << 0 << 0 << 0 << 0;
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
        h.booking_r1(5, {{QStringLiteral("beds"), num(beds)}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& number = d.f.control<nelvspinner>(QStringLiteral("i_number"));
        QVERIFY(forms::enter(number));
        if (step != 0) {
            number.stepBy(step);
        } else {
            forms::set(number, num(typed));
            QVERIFY(forms::confirm(number));
        }
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(persons));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(beds_after));
        if (step != 0 || housetype2.isEmpty())
            QCOMPARE(number.uservalue, decimal(persons));
    }

    // The inputs the house mode locks, and the split box of a house without split.
    void house_mode_locks_data()
    {
        QTest::addColumn<QString>("housetype2");
        QTest::addColumn<QString>("hostelbedc");
        QTest::addColumn<QString>("locked");
        QTest::addColumn<bool>("split_shown");
        QTest::newRow("hostel") << "" << "" << "" << true;
        QTest::newRow("no split") << "  N" << "" << "" << false;
        QTest::newRow("hotel") << "   Z" << "" << "i_beds" << true;
        QTest::newRow("mode K") << "    K" << "" << "i_beds i_number i_n1 i_b1" << true;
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
        const QStringList names{QStringLiteral("i_beds"), QStringLiteral("i_number"), QStringLiteral("i_n1"), QStringLiteral("i_b1"),
                                QStringLiteral("i_n2"), QStringLiteral("i_b2"), QStringLiteral("i_n6"), QStringLiteral("i_b6")};
        for (const QString& n : names)
            QVERIFY2(d.f.control(n).disabled == locked.split(u' ').contains(n), qPrintable(n));
        QCOMPARE(d.f.control(QStringLiteral("i_split")).widget()->isVisibleTo(&d.f.page()), split_shown);
    }

    // Split into gender groups: group 1 takes the totals, the totals follow the groups and
    // are locked, split off empties the groups and keeps the totals.
    void split_groups()
    {
        house h;
        h.booking_r1(4, {{QStringLiteral("beds"), num(5)}, {QStringLiteral("bfill"), num(1)}, {QStringLiteral("n1"), num(0)},
                         {QStringLiteral("b1"), num(0)}, {QStringLiteral("n3"), num(0)}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        auto& split = d.f.control<nelvcheckbox>(QStringLiteral("i_split"));
        type_in(split, value(true));
        QCOMPARE(d.f.path_number(QStringLiteral("n1")), decimal(4));
        QCOMPARE(d.f.path_number(QStringLiteral("b1")), decimal(4));
        QVERIFY(!d.f.control(QStringLiteral("i_number")).widget()->isEnabled());
        QVERIFY(!d.f.control(QStringLiteral("i_beds")).widget()->isEnabled());
        QVERIFY(d.f.control(QStringLiteral("i_n2")).widget()->isVisibleTo(&d.f.page()));
        // Group 2 from 0 to 2 while its beds matched: beds follow, the totals are the sums.
        type_in(d.f.control(QStringLiteral("i_n2")), num(2));
        QCOMPARE(d.f.path_number(QStringLiteral("b2")), decimal(2));
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(6));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(7));
        // A group whose beds differ from its persons keeps its beds.
        type_in(d.f.control(QStringLiteral("i_b3")), num(3));
        type_in(d.f.control(QStringLiteral("i_n3")), num(2));
        QCOMPARE(d.f.path_number(QStringLiteral("b3")), decimal(3));
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(8));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(10));
        type_in(split, value(false));
        for (int g = 1; g <= 6; ++g) {
            QCOMPARE(d.f.path_number(QStringLiteral("n%1").arg(g)), decimal(0));
            QCOMPARE(d.f.path_number(QStringLiteral("b%1").arg(g)), decimal(0));
        }
        QCOMPARE(d.f.path_number(QStringLiteral("number")), decimal(8));
        QCOMPARE(d.f.path_number(QStringLiteral("beds")), decimal(10));
        QVERIFY(d.f.control(QStringLiteral("i_number")).widget()->isEnabled());
        QVERIFY(!d.f.control(QStringLiteral("i_n2")).widget()->isVisibleTo(&d.f.page()));
    }

    void split_in_mode_k()
    {
        {
            // Group 1 balances the persons the room types set.
            house h(QStringLiteral("    K"));
            h.booking_r1(10, {{QStringLiteral("split"), value(true)}, {QStringLiteral("n1"), num(10)}, {QStringLiteral("b1"), num(10)}});
            desk d(h);
            QVERIFY(d.f.edit(QStringLiteral("R1")));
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
            type_in(split, value(true));
            QCOMPARE(d.f.path_number(QStringLiteral("n1")), decimal(1));
            type_in(split, value(false));
            QCOMPARE(d.f.path_number(QStringLiteral("n2")), decimal(2));
        }
    }

    // Arrival, departure and nights, and parking a stay on the alternative dates.
    void stay_dates()
    {
        house h;
        h.booking_r1(2, {{QStringLiteral("departure"), value(xbase::datetime::from_parts(may10.add_days(2), 10))}},
                     {{QStringLiteral("regcode"), QStringLiteral("04")}});
        desk d(h);
        QVERIFY(d.f.edit(QStringLiteral("R1")));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(2));
        type_in(d.f.control(QStringLiteral("i_nights")), num(5));
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")), xbase::datetime::from_parts(ymd(2030, 5, 15), 10));
        type_in(d.f.control(QStringLiteral("i_departure")), value(xbase::datetime::from_parts(ymd(2030, 5, 8), 10)));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(0));
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")), xbase::datetime::from_parts(may10, 10));
        // More than 999 nights counts as none.
        type_in(d.f.control(QStringLiteral("i_departure")), value(xbase::datetime::from_parts(ymd(2033, 5, 8), 10)));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(0));
        type_in(d.f.control(QStringLiteral("i_nights")), num(3));
        // Parked and taken back: midnight, the same nights.
        auto& park = d.f.control(QStringLiteral("i_button2"));
        QVERIFY(park.widget()->isVisibleTo(&d.f.page()));
        static_cast<QAbstractButton*>(park.widget())->click();
        QVERIFY(d.f.path().stamp(QStringLiteral("arrival")).empty());
        QVERIFY(d.f.path().stamp(QStringLiteral("departure")).empty());
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(0));
        QCOMPARE(d.f.head().day(QStringLiteral("alt_arrive")), may10);
        static_cast<QAbstractButton*>(d.f.control(QStringLiteral("i_button3")).widget())->click();
        QCOMPARE(d.f.path().stamp(QStringLiteral("arrival")), xbase::datetime::from_parts(may10));
        QCOMPARE(d.f.path().stamp(QStringLiteral("departure")), xbase::datetime::from_parts(ymd(2030, 5, 13)));
        QCOMPARE(d.f.path_number(QStringLiteral("nights")), decimal(3));
        QVERIFY(d.f.head().day(QStringLiteral("alt_arrive")).empty());
    }
};

QTEST_MAIN(test_stay_page)
#include "test_stay_page.moc"
