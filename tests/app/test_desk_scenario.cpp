// The front desk as a clerk works it: the demo installation that `make run` makes, the real
// hqdesk on it, driven by key and mouse events through its main window and menus, a second
// hqdesk on the same installation as a second desk, and the stored rows read by this test's
// own process. Each test function is one step of the clerk's road, run in order; a step that
// needs an earlier one is skipped when that one did not pass.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QScopeGuard>
#include <QThread>

#include "fixtures/demo_channels.h"
#include "fixtures/driven_desk.h"
#include "fixtures/pdf_text.h"
#include "takeover/orka/orka_export.h"
#include "platform/db/internal/store.h"
#include "platform/devices/scanner_sim.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

using fixtures::demo_installation;
using fixtures::drive_answer;
using fixtures::driven_desk;

namespace {

const QString hqdesk = QStringLiteral(HQ_DESK_PROGRAM);

// The demo's days, which follow the day it is made: its dorm D1 (8 beds) holds MILLER's 2
// beds on the nights of the demo's first arrival (5 January 2027 as drawn) and the two after.
// A day as `d` days after that arrival, the date as the desk shows and takes it, and as the
// night totals name it.
xbase::date first_arrival;
xbase::date on(int d) { return first_arrival.add_days(d); }
QString shown(int d) { return on(d).to_qdate().toString(QStringLiteral("MM/dd/yyyy")); }
QString night(int d) { return xbase::dtos(on(d)); }

}  // namespace

#define NEEDS(step)                                        \
    do {                                                   \
        if (!passed_.contains(QStringLiteral(step)))       \
            QSKIP("needs the step " step);                 \
    } while (0)

// One input of the clerk; the step fails with what the desk shows when it cannot be given.
#define DO(desk, call)                                                                                           \
    do {                                                                                                         \
        const drive_answer a_ = (desk).call;                                                                     \
        QVERIFY2(bool(a_), qPrintable(QStringLiteral(#call ": %1 %2\n").arg(a_.status, a_.text) + (desk).report())); \
    } while (0)

// What the clerk must see, within a few seconds: `query`'s answer holding `expected`.
#define SEES(desk, query, expected)                                                                       \
    do {                                                                                                  \
        const drive_answer a_ = (desk).wait_for(query, expected, 5000);                                   \
        QVERIFY2(bool(a_), qPrintable(QStringLiteral("%1 shows \"%2\", not \"%3\"\n").arg(QString(query), a_.text, QString(expected)) \
                                      + (desk).report()));                                                \
    } while (0)
// ... exactly `expected`.
#define SEES_EXACTLY(desk, query, expected)                                                                      \
    do {                                                                                                         \
        const drive_answer a_ = (desk).wait_for(query, expected, 5000, true);                                    \
        QVERIFY2(bool(a_), qPrintable(QStringLiteral("%1 shows \"%2\", not \"%3\"\n").arg(QString(query), a_.text, QString(expected)) \
                                      + (desk).report()));                                                       \
    } while (0)

// The stored rows of a table as the test's process reads them.
#define STORED(sql, expected, ...) QCOMPARE(demo->rows(sql, {__VA_ARGS__}).join(u'|'), QString(expected))

class test_desk_scenario : public QObject {
    Q_OBJECT

    std::unique_ptr<demo_installation> demo;
    std::unique_ptr<driven_desk> desk1, desk2;
    QSet<QString> passed_;
    QString booking_;  // ident of the booking made on the first desk
    std::unique_ptr<driven_desk> mirror_desk_;  // the guest mirror's desk
    QString mirror_db_;                         // its database on the run's MariaDB server
    QString letter_;   // the letter the letter road queued
    std::unique_ptr<driven_desk> admin_desk_;  // the supervisor's desk

    void done() { passed_ << QString::fromLatin1(QTest::currentTestFunction()); }

    QString where_booking() const { return QStringLiteral("ident = '%1'").arg(booking_); }

    // The clerk's new booking on `d`'s reservation form: Add, and the guest question left
    // for later.
    bool add_without_guest(driven_desk& d);
    // The room plan's row of a bed of the dorm D2 that is free on `day` (-1: none).
    static int free_bed_of_d2(driven_desk& d, const QString& day);
    // The room plan (F5) on `d`, its period from the night before.
    bool plan_from_the_night_before(driven_desk& d);
    // A quick reservation on the plan's bed `row` on `day` (a double click), one person for the
    // guest numbered `guest` (its match code `match` shown), saved at once with Ctrl+Enter: the
    // plan shows the guest in the bed.
    static bool quick_reservation_saved(driven_desk& d, int row, const QString& day, const QString& guest, const QString& match);
    // A step that failed over a preview leaves none open for the next: Escape on each.
    static void close_previews(driven_desk& d)
    {
        for (int k = 0; k < 4 && d.send(QStringLiteral("windows")).text.contains(QLatin1String("(output)")); ++k)
            d.key(QStringLiteral("Escape"));
    }
    // Data > Houses on `d`, the demo house edited: its link mode moved one code by `step`
    // ("Down" or "Up") in the mode's list on the accounts page to `mode`, and saved by key.
    void set_link_mode(driven_desk& d, const QString& step, const QString& mode);

private slots:
    void initTestCase()
    {
        demo = std::make_unique<demo_installation>(hqdesk);
        QVERIFY2(demo->made(), qPrintable(demo->error()));
        const QStringList first = demo->rows(QStringLiteral("SELECT arrival FROM s_reser WHERE reg = ?"), {xbase::value(xbase::padl(QStringLiteral("1"), 10))});
        QVERIFY(!first.isEmpty());
        first_arrival = xbase::date::from_qdate(QDate::fromString(first[0].left(10), QStringLiteral("MM/dd/yyyy")));
        QVERIFY(!first_arrival.empty());
        desk1 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 1"));
        QVERIFY(desk1->running());
    }

    // DEMO signs on with the Makefile's password; the main window gets the user's menu.
    void sign_on()
    {
        DO(*desk1, sign_on(QLatin1String(demo_installation::user), QLatin1String(demo_installation::password)));
        SEES(*desk1, "title", "Hostel Quarters");
        SEES_EXACTLY(*desk1, "text user", "DEMO");
        done();
    }

    // Reservations > New reservation, by the menu's keys: the form of the user's house.
    void reservation_form_from_the_menu()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        SEES(*desk1, "text cmdFirm", "Harbour Hostel");
        done();
    }

    // The list keeps its order when the clerk clicks into it, and shows each booking's beds
    // and room types (MILLER: 2 beds of one type, OKAFOR: 1).
    void list_keeps_its_order_and_counts()
    {
        NEEDS("reservation_form_from_the_menu");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Match code", "MILLER");
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), 1, QStringLiteral("Match code")));
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Match code", "MILLER");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 1 Match code", "OKAFOR");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Beds", "2");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Types", "1");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 1 Beds", "1");
        done();
    }

    // The page keys step the form's pages wherever the focus is: from the focused list as
    // from the list page's search box, one page a key; plain PgDown still pages the list.
    void page_keys_from_the_focused_list()
    {
        NEEDS("list_keeps_its_order_and_counts");
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), 0, QStringLiteral("Match code")));
        SEES(*desk1, "focus", "NelvGrid1");
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown")));
        SEES_EXACTLY(*desk1, "text Nelvpageframe1", "Stay");
        DO(*desk1, key(QStringLiteral("Ctrl+PgUp")));
        SEES_EXACTLY(*desk1, "text Nelvpageframe1", "List");
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), 0, QStringLiteral("Match code")));
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown Ctrl+PgDown")));
        SEES_EXACTLY(*desk1, "text Nelvpageframe1", "Customer");
        DO(*desk1, key(QStringLiteral("Ctrl+PgUp Ctrl+PgUp")));
        SEES_EXACTLY(*desk1, "text Nelvpageframe1", "List");
        DO(*desk1, click(QStringLiteral("f_pos_input")));
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown")));
        SEES_EXACTLY(*desk1, "text Nelvpageframe1", "Stay");
        DO(*desk1, key(QStringLiteral("Ctrl+PgUp")));
        SEES_EXACTLY(*desk1, "text Nelvpageframe1", "List");
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), 0, QStringLiteral("Match code")));
        DO(*desk1, key(QStringLiteral("PgDown")));
        SEES_EXACTLY(*desk1, "text Nelvpageframe1", "List");
        SEES(*desk1, "focus", "NelvGrid1");
        done();
    }

    // Add asks at once whether the booking's guest is to be found, made new or left for later.
    void add_a_booking()
    {
        NEEDS("reservation_form_from_the_menu");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "cmdguest1");
        done();
    }

    // New opens the guest form on a new guest's address; the clerk types the name, saves and
    // hands the guest over to the booking, which is in add mode on its stay page.
    void guest_created_from_the_booking()
    {
        NEEDS("add_a_booking");
        DO(*desk1, click(QStringLiteral("cmdguest2")));  // New
        SEES(*desk1, "form", "Guests");
        SEES(*desk1, "focus", "i_name2");
        DO(*desk1, type(QStringLiteral("Brandt")));
        DO(*desk1, click(QStringLiteral("i_firstname")));
        DO(*desk1, type(QStringLiteral("Lena")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        DO(*desk1, click(QStringLiteral("cmd1")));  // the take-over button
        SEES(*desk1, "form", "Reservations");
        SEES(*desk1, "text d_name2", "Brandt");
        SEES(*desk1, "text cmdAdd", "Save");
        SEES(*desk1, "text Nelvpageframe1", "Stay");
        done();
    }

    // Arrival, nights and persons on the stay page.
    void stay_dates_and_persons()
    {
        NEEDS("add_a_booking");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type(shown(0)));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("3")));
        DO(*desk1, click(QStringLiteral("i_number")));
        DO(*desk1, type_over(QStringLiteral("2")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_beds", "2");
        SEES(*desk1, "text i_departure", shown(3));
        done();
    }

    // The stay begins and ends at the house's times.
    void stay_at_the_house_times()
    {
        NEEDS("stay_dates_and_persons");
        SEES_EXACTLY(*desk1, "text i_departure", shown(3) + QStringLiteral(" 11:00"));
        done();
    }

    // The rooms page counts MILLER's two beds in D1.
    void free_beds_on_the_rooms_page()
    {
        NEEDS("stay_dates_and_persons");
        DO(*desk1, send(QStringLiteral("tab Rooms and beds")));
        SEES(*desk1, "text Nelvpageframe1", "Rooms and beds");
        SEES(*desk1, "cell i_roomgrid 0 Room", "D1");
        SEES_EXACTLY(*desk1, "cell i_roomgrid 0 Free", "6");
        done();
    }

    // A double-click on D1 books the two beds the stay needs.
    void beds_in_the_dorm()
    {
        NEEDS("stay_dates_and_persons");
        DO(*desk1, send(QStringLiteral("tab Rooms and beds")));
        SEES(*desk1, "cell i_roomgrid 0 Room", "D1");
        DO(*desk1, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("Room"), true));
        SEES_EXACTLY(*desk1, "text d_bedsbooked", "2");
        SEES_EXACTLY(*desk1, "cell i_roomgrid 0 Beds", "2");
        done();
    }

    // Ctrl+S saves where the focus stands (in the room grid); the form leaves edit mode.
    void saved_by_key()
    {
        NEEDS("guest_created_from_the_booking");
        NEEDS("beds_in_the_dorm");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        QVERIFY2(!desk1->message(), qPrintable(desk1->report()));
        const QStringList made = demo->rows(QStringLiteral("SELECT ident FROM s_reser WHERE ident NOT LIKE '001002000000%'"));
        QCOMPARE(made.size(), 1);
        booking_ = made[0];
        done();
    }

    // Another process reads what the save stored: the head, its path and its room booking.
    void stored_booking_read_by_another_process()
    {
        NEEDS("saved_by_key");
        STORED(QStringLiteral("SELECT nights, number FROM s_reser WHERE %1").arg(where_booking()), "3 2");
        STORED(QStringLiteral("SELECT position, nights, number, beds FROM s_reser_p WHERE %1").arg(where_booking()), "1 3 2 2.0");
        STORED(QStringLiteral("SELECT room, beds FROM s_reser_hq WHERE %1").arg(where_booking()), "D1 2.0");
        done();
    }

    // The booking's number is its own in the house.
    void stored_number_is_new()
    {
        NEEDS("saved_by_key");
        const QStringList reg = demo->rows(QStringLiteral("SELECT reg FROM s_reser WHERE %1").arg(where_booking()));
        QCOMPARE(reg.size(), 1);
        STORED(QStringLiteral("SELECT count(*) FROM s_reser WHERE org = '001' AND firm = '002' AND reg = ?"), "1",
               xbase::value(xbase::padl(reg[0], 10)));
        done();
    }

    // The stay is stored at the house's times, the new guest's names apart as the demo's.
    void stored_times_and_guest_name()
    {
        NEEDS("saved_by_key");
        STORED(QStringLiteral("SELECT arrival, departure FROM s_reser WHERE %1").arg(where_booking()),
               shown(0) + QStringLiteral(" 14:00:00 ") + shown(3) + QStringLiteral(" 11:00:00"));
        STORED(QStringLiteral("SELECT g.lastname, g.firstname FROM s_reser r JOIN s_guest g ON g.guest = r.guest_r WHERE r.%1")
                   .arg(where_booking()),
               "Brandt Lena");
        done();
    }

    // The booking counts in the occupancy: a day row a night, and the night totals hold
    // MILLER's beds, OKAFOR's from the 6th and its own.
    void stored_nights_and_totals()
    {
        NEEDS("saved_by_key");
        STORED(QStringLiteral("SELECT store FROM s_reser WHERE %1").arg(where_booking()), "Y");
        STORED(QStringLiteral("SELECT regdate, beds, number FROM s_reser_d WHERE %1 ORDER BY regdate").arg(where_booking()),
               QStringLiteral("%1 2.000 2|%2 2.000 2|%3 2.000 2").arg(shown(0), shown(1), shown(2)));
        // BAKER, in the house throughout, sleeps in a double room on each of these nights
        QCOMPARE(demo->night_totals(QStringLiteral("001"), QStringLiteral("002"), on(-1), 6).join(u'|'),
                 QStringLiteral("%1 1 1|%2 5 5|%3 6 6|%4 6 6|%5 2 2|%6 2 2")
                     .arg(night(-1), night(0), night(1), night(2), night(3), night(4)));
        done();
    }

    // The room plan (F5) shows the booking in two beds of D1 on its three nights, not on the
    // fourth.
    void booking_on_the_plan()
    {
        NEEDS("saved_by_key");
        // the period from the night before, whatever the day is
        QVERIFY2(plan_from_the_night_before(*desk1), qPrintable(desk1->report()));
        const drive_answer row = desk1->row_showing(QStringLiteral("grid"), shown(0), QStringLiteral("BRANDT"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        const QString bed = QStringLiteral("cell grid %1 ").arg(row.text), next = QStringLiteral("cell grid %1 ").arg(row.text.toInt() + 1);
        SEES(*desk1, bed + QStringLiteral("Room"), "D1");
        SEES(*desk1, bed + shown(2), "BRANDT");
        SEES_EXACTLY(*desk1, bed + shown(3), "");
        SEES(*desk1, next + shown(0), "BRANDT");
        done();
    }

    // The plan's own new-reservation button is there for the clerk.
    void plan_offers_a_new_booking()
    {
        NEEDS("booking_on_the_plan");
        SEES(*desk1, "state cmdrs", "enabled");
        done();
    }

    // Another program holds the room bookings' file (on the server their table) past the
    // desk's busy wait: the plan's Refresh tells the clerk the data are in use, over the plan,
    // and the plan stays as it was; with the file free again, Refresh reads it and the desk
    // goes on.
    void plan_refresh_meets_a_held_file()
    {
        NEEDS("booking_on_the_plan");
        const drive_answer row = desk1->row_showing(QStringLiteral("grid"), shown(0), QStringLiteral("BRANDT"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        const QString bed = QStringLiteral("cell grid %1 ").arg(row.text);
        {
            const std::unique_ptr<db::store> other = demo->hold(QStringLiteral("s_room"));
            DO(*desk1, click(QStringLiteral("cmdrf")));
            const drive_answer told = desk1->wait_for(QStringLiteral("message"), QStringLiteral("The data are in use at another workstation"), 30000);
            QVERIFY2(told, qPrintable(desk1->report()));
        }
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "form", "Room plan @Harbour Hostel");
        SEES(*desk1, bed + shown(0), "BRANDT");
        DO(*desk1, click(QStringLiteral("cmdrf")));
        SEES(*desk1, bed + shown(0), "BRANDT");
        QVERIFY2(!desk1->message(), qPrintable(desk1->report()));
        done();
    }

    // A second desk on the same installation signs on and opens its reservation form.
    void second_desk_signs_on()
    {
        NEEDS("sign_on");
        desk2 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 2"));
        DO(*desk2, sign_on(QLatin1String(demo_installation::user), QLatin1String(demo_installation::password)));
        DO(*desk2, key(QStringLiteral("Alt+R N")));
        SEES(*desk2, "form", "Reservations @Harbour Hostel");
        done();
    }

    // The second desk adds a booking, the guest left for later.
    void second_desk_adds_a_booking()
    {
        NEEDS("second_desk_signs_on");
        QVERIFY2(add_without_guest(*desk2), qPrintable(desk2->report()));
        done();
    }

    // A guest number typed as it is known (4, ROSSI) finds the guest.
    void second_desk_finds_the_guest_by_number()
    {
        NEEDS("second_desk_adds_a_booking");
        DO(*desk2, click(QStringLiteral("i_guest_r")));
        DO(*desk2, type(QStringLiteral("4")));
        DO(*desk2, key(QStringLiteral("Tab")));
        SEES(*desk2, "text d_name2", "Rossi");
        done();
    }

    // For ROSSI, five beds in D1 on the 5th, where the two bookings hold four: a double-click
    // books the four free beds, five typed into the Beds cell are refused with the reason, and
    // so is the ninth bed asked for with "+" (Free stays at 0); the messages close with
    // Escape, and nothing is stored.
    void second_desk_refused_the_ninth_bed()
    {
        NEEDS("second_desk_finds_the_guest_by_number");
        NEEDS("stored_nights_and_totals");
        DO(*desk2, click(QStringLiteral("i_arrival")));
        DO(*desk2, type(shown(0)));
        DO(*desk2, click(QStringLiteral("i_nights")));
        DO(*desk2, type_over(QStringLiteral("1")));
        DO(*desk2, click(QStringLiteral("i_number")));
        DO(*desk2, type_over(QStringLiteral("5")));
        DO(*desk2, key(QStringLiteral("Tab")));
        DO(*desk2, send(QStringLiteral("tab Rooms and beds")));
        SEES_EXACTLY(*desk2, "cell i_roomgrid 0 Free", "4");
        DO(*desk2, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("Room"), true));
        SEES_EXACTLY(*desk2, "text d_bedsbooked", "4");
        SEES_EXACTLY(*desk2, "cell i_roomgrid 0 Beds", "4");
        DO(*desk2, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("Beds")));
        DO(*desk2, type(QStringLiteral("5")));
        DO(*desk2, key(QStringLiteral("Return")));
        SEES(*desk2, "message", "D1");
        DO(*desk2, key(QStringLiteral("Escape")));
        QVERIFY2(!desk2->wait_for(QStringLiteral("message"), QString(), 300), qPrintable(desk2->report()));
        SEES_EXACTLY(*desk2, "cell i_roomgrid 0 Beds", "4");
        // "+" holds at the free beds as the typed count does
        DO(*desk2, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("+")));
        SEES(*desk2, "message", "D1: 0");
        DO(*desk2, key(QStringLiteral("Escape")));
        QVERIFY2(!desk2->wait_for(QStringLiteral("message"), QString(), 300), qPrintable(desk2->report()));
        SEES_EXACTLY(*desk2, "cell i_roomgrid 0 Beds", "4");
        SEES_EXACTLY(*desk2, "cell i_roomgrid 0 Free", "");
        DO(*desk2, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("Room")));  // back in the grid
        SEES(*desk2, "text cmdAdd", "Save");
        QCOMPARE(demo->night_totals(QStringLiteral("001"), QStringLiteral("002"), on(0), 1).join(u'|'),
                 night(0) + QStringLiteral(" 5 5"));
        done();
    }

    // The clerk moves the arrival to the 4th, a night D1 has free, and takes the fifth bed
    // there with "+": saved. An extension of
    // that stay into the 5th would be the ninth bed again: the save refuses it with the error
    // list, although the rooms page was counted before the new night, and nothing is stored.
    void second_desk_refused_an_extension_into_a_full_night()
    {
        NEEDS("second_desk_refused_the_ninth_bed");
        DO(*desk2, send(QStringLiteral("tab Stay")));
        DO(*desk2, click(QStringLiteral("i_arrival")));
        DO(*desk2, type_over(shown(-1)));
        DO(*desk2, click(QStringLiteral("i_nights")));
        DO(*desk2, type_over(QStringLiteral("1")));
        DO(*desk2, key(QStringLiteral("Tab")));
        // the fifth bed, free on the 4th
        DO(*desk2, send(QStringLiteral("tab Rooms and beds")));
        DO(*desk2, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("+")));
        SEES_EXACTLY(*desk2, "cell i_roomgrid 0 Beds", "5");
        DO(*desk2, click(QStringLiteral("cmdAdd")));
        SEES(*desk2, "text cmdAdd", "Add");
        QCOMPARE(demo->night_totals(QStringLiteral("001"), QStringLiteral("002"), on(-1), 2).join(u'|'),
                 QStringLiteral("%1 6 6|%2 5 5").arg(night(-1), night(0)));
        DO(*desk2, key(QStringLiteral("F2")));  // Edit
        SEES(*desk2, "text cmdAdd", "Save");
        DO(*desk2, send(QStringLiteral("tab Stay")));
        DO(*desk2, click(QStringLiteral("i_nights")));
        DO(*desk2, type_over(QStringLiteral("2")));
        DO(*desk2, key(QStringLiteral("Tab")));
        DO(*desk2, click(QStringLiteral("cmdAdd")));
        SEES(*desk2, "form", "Please check");
        SEES(*desk2, "text errorm", "overbooked");
        DO(*desk2, key(QStringLiteral("Return")));
        SEES(*desk2, "form", "Reservations");
        DO(*desk2, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk2->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk2, click(QStringLiteral("command1")));  // the changes go
        SEES(*desk2, "text cmdAdd", "Add");
        QCOMPARE(demo->night_totals(QStringLiteral("001"), QStringLiteral("002"), on(-1), 2).join(u'|'),
                 QStringLiteral("%1 6 6|%2 5 5").arg(night(-1), night(0)));
        done();
    }

    // The second desk's stay page on the booking it saved (ROSSI, five beds of the 8-bed
    // dormitory); a record back with the bar, the first desk's booking (BRANDT, two beds), read
    // from the shared data; forward again, then to the first record (the demo's MILLER) and to
    // the last: the guest, the beds and the room-type grid show the record they stand on each
    // time.
    void second_desk_stay_page_follows_the_records()
    {
        NEEDS("second_desk_refused_an_extension_into_a_full_night");
        NEEDS("saved_by_key");
        DO(*desk2, send(QStringLiteral("tab Stay")));
        SEES(*desk2, "text d_name2", "Rossi");
        SEES_EXACTLY(*desk2, "text i_beds", "5");
        SEES(*desk2, "cell i_rtypegrid 0 Room type", "Dormitory, 8 beds");
        SEES_EXACTLY(*desk2, "cell i_rtypegrid 0 Booked", "5");
        DO(*desk2, click(QStringLiteral("cmdPrev")));
        SEES(*desk2, "text d_name2", "Brandt");
        SEES_EXACTLY(*desk2, "text i_beds", "2");
        SEES_EXACTLY(*desk2, "cell i_rtypegrid 0 Booked", "2");
        DO(*desk2, click(QStringLiteral("cmdNext")));
        SEES(*desk2, "text d_name2", "Rossi");
        SEES_EXACTLY(*desk2, "text i_beds", "5");
        SEES_EXACTLY(*desk2, "cell i_rtypegrid 0 Booked", "5");
        // to the first record and back to the last: each end read with the record it shows
        DO(*desk2, click(QStringLiteral("cmdTop")));
        SEES(*desk2, "text d_name2", "Miller");
        SEES_EXACTLY(*desk2, "state cmdPrev", "disabled");
        DO(*desk2, click(QStringLiteral("cmdEnd")));
        SEES(*desk2, "text d_name2", "Rossi");
        SEES_EXACTLY(*desk2, "text i_beds", "5");
        SEES_EXACTLY(*desk2, "state cmdNext", "disabled");
        done();
    }

    // On the plan the clerk drags the booking from D1 to D2 and confirms the move: the
    // booking is in D2 on the same three nights.
    void move_on_the_plan_keeps_the_nights()
    {
        NEEDS("booking_on_the_plan");
        DO(*desk1, click(QStringLiteral("cmdrf")));
        const drive_answer from = desk1->row_showing(QStringLiteral("grid"), shown(0), QStringLiteral("BRANDT"));
        const drive_answer d2 = desk1->row_showing(QStringLiteral("grid"), QStringLiteral("Room"), QStringLiteral("D2"));
        QVERIFY2(from && d2 && d2.text.toInt() > 0, qPrintable(desk1->report()));
        const int to = d2.text.toInt();
        DO(*desk1, drag(QStringLiteral("grid"), from.text.toInt(), shown(0), to, shown(0)));
        SEES(*desk1, "message", "");
        DO(*desk1, key(QStringLiteral("Return")));  // Move
        SEES(*desk1, QStringLiteral("cell grid %1 %2").arg(to).arg(shown(0)), "BRANDT");
        STORED(QStringLiteral("SELECT room, beds FROM s_reser_hq WHERE %1").arg(where_booking()), "D2 2.0");
        STORED(QStringLiteral("SELECT count(*) FROM s_reser_d WHERE %1").arg(where_booking()), "3");
        STORED(QStringLiteral("SELECT nights FROM s_reser_p WHERE %1").arg(where_booking()), "3");
        done();
    }

    // The reservation form after the plan's move browses the moved booking as after a save of
    // its own: Add on the bar, the stay's inputs closed until Edit opens them; back to the plan.
    void reservation_form_browses_after_the_plan_move()
    {
        NEEDS("move_on_the_plan_keeps_the_nights");
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        SEES(*desk1, "text cmdAdd", "Add");
        DO(*desk1, send(QStringLiteral("tab Stay")));
        SEES_EXACTLY(*desk1, "state i_nights", "disabled");
        SEES_EXACTLY(*desk1, "state i_arrival", "disabled");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        SEES_EXACTLY(*desk1, "state i_nights", "enabled");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text cmdAdd", "Add");
        SEES_EXACTLY(*desk1, "state i_nights", "disabled");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        done();
    }

    // "Extend by nights..." in the booking's menu on the plan, one night: the booking opens
    // in edit mode on its bill with the night added, the clerk saves it, and head, path and
    // day rows agree on four nights, which the plan shows.
    void extension_on_the_plan_keeps_the_nights()
    {
        NEEDS("move_on_the_plan_keeps_the_nights");
        const drive_answer row = desk1->row_showing(QStringLiteral("grid"), shown(0), QStringLiteral("BRANDT"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, send(QStringLiteral("rclickcell grid %1 %2").arg(row.text, shown(0))));
        DO(*desk1, choose(QStringLiteral("Extend by nights...")));
        DO(*desk1, choose(QStringLiteral("1 night")));
        SEES(*desk1, "form", "Reservations");
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("cmdrf")));
        SEES(*desk1, QStringLiteral("cell grid %1 %2").arg(row.text, shown(3)), "BRANDT");
        STORED(QStringLiteral("SELECT nights FROM s_reser WHERE %1").arg(where_booking()), "4");
        STORED(QStringLiteral("SELECT nights FROM s_reser_p WHERE %1").arg(where_booking()), "4");
        STORED(QStringLiteral("SELECT count(*) FROM s_reser_d WHERE %1").arg(where_booking()), "4");
        done();
    }

    // The Gantt plan page of the room plan: the booking is a bar in D2; dragged onto the
    // row of D1 it is moved back there through the reservation's save (no question), extended by one
    // night from its menu, and the plan exported as PDF reads back with the booking.
    void gantt_plan_moves_extends_and_prints()
    {
        NEEDS("extension_on_the_plan_keeps_the_nights");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, send(QStringLiteral("tab Gantt plan")));
        SEES(*desk1, "columns Schedule", shown(0));
        const drive_answer from = desk1->row_showing(QStringLiteral("Schedule"), shown(0), QStringLiteral("BRANDT"));
        const drive_answer d1 = desk1->row_showing(QStringLiteral("Schedule"), QStringLiteral("Room"), QStringLiteral("D1"));
        QVERIFY2(from && d1 && from.text.toInt() >= 0 && d1.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, drag(QStringLiteral("Schedule"), from.text.toInt(), shown(1), d1.text.toInt(), shown(1)));
        STORED(QStringLiteral("SELECT room FROM s_reser_hq WHERE %1").arg(where_booking()), "D1");
        const drive_answer moved = desk1->row_showing(QStringLiteral("Schedule"), shown(0), QStringLiteral("BRANDT"));
        QVERIFY2(moved, qPrintable(desk1->report()));
        SEES(*desk1, QStringLiteral("cell Schedule %1 Room").arg(moved.text), "D1");
        DO(*desk1, send(QStringLiteral("rclickcell Schedule %1 %2").arg(moved.text, shown(1))));
        DO(*desk1, choose(QStringLiteral("Extend by nights...")));
        DO(*desk1, choose(QStringLiteral("1 night")));
        SEES(*desk1, "form", "Reservations");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT nights FROM s_reser_p WHERE %1").arg(where_booking()), "5");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, send(QStringLiteral("tab Gantt plan")));
        DO(*desk1, click(QStringLiteral("cmdrf")));
        // the fifth night drawn on the bar
        const drive_answer longer = desk1->row_showing(QStringLiteral("Schedule"), shown(4), QStringLiteral("BRANDT"));
        QVERIFY2(longer && longer.text.toInt() >= 0, qPrintable(desk1->report()));
        // the plan over 31 days, as the report then prints it
        const QString days_before = desk1->text(QStringLiteral("i_nights")).text.trimmed();
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("31")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_nights", "31");
        QDate first_shown;
        for (const QString& column : desk1->send(QStringLiteral("columns Schedule")).text.split(u'\n'))
            if (!first_shown.isValid())
                first_shown = QDate::fromString(column.section(u' ', 1), QStringLiteral("MM/dd/yyyy"));
        QVERIFY(first_shown.isValid());
        SEES(*desk1, "columns Schedule", first_shown.addDays(30).toString(QStringLiteral("MM/dd/yyyy")));
        const auto days_back = qScopeGuard([&] {
            DO(*desk1, click(QStringLiteral("i_nights")));
            DO(*desk1, type_over(days_before));
            DO(*desk1, key(QStringLiteral("Tab")));
        });
        const QString pdf = QDir(demo->root()).filePath(QStringLiteral("gantt.pdf"));
        export_as_pdf(QStringLiteral("cmdpr"), pdf);
        if (QTest::currentTestFailed())
            return;
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(read.contains(QLatin1String("D1")), qPrintable(read));
        QVERIFY2(read.contains(QLatin1String("BRANDT")), qPrintable(read));
        // the report's heading ends on the plan's last night, and every day shown has its
        // column, the last one headed
        const QStringList days = desk1->send(QStringLiteral("columns Schedule")).text.split(u'\n');
        QStringList dated;
        for (const QString& column : days)
            if (QDate::fromString(column.section(u' ', 1), QStringLiteral("MM/dd/yyyy")).isValid())
                dated << column.section(u' ', 1);
        QVERIFY2(dated.size() == 31, qPrintable(days.join(u'\n')));
        const QDate last = QDate::fromString(dated.last(), QStringLiteral("MM/dd/yyyy"));
        QVERIFY2(read.contains(QStringLiteral(" - ") + last.toString(QStringLiteral("MM/dd/yy"))) ||
                     read.contains(QStringLiteral(" - ") + dated.last()),
                 qPrintable(dated.last() + u'\n' + read));
        QVERIFY2(!read.contains(QStringLiteral(" - ") + last.addDays(1).toString(QStringLiteral("MM/dd/yy"))), qPrintable(read));
        QVERIFY2(read.contains(QStringLiteral("%1.%2.").arg(last.day()).arg(last.month())), qPrintable(read));
        // Export at once, twice in a row: two files beside each other, the first one kept
        const QDir own(QDir(demo->root()).filePath(QStringLiteral("own")));
        const auto files = [&own](const char* pattern) { return own.entryList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name); };
        const QStringList before = files("*.pdf");
        for (int n = 1; n <= 2; ++n) {
            DO(*desk1, right_click(QStringLiteral("cmdpr")));
            DO(*desk1, choose(QStringLiteral("Export at once")));
            QTRY_VERIFY2_WITH_TIMEOUT(files("*.pdf").size() == before.size() + n, qPrintable(files("*.pdf").join(u' ')), 10000);
        }
        // a workbook is named .xlsx, as it is written
        DO(*desk1, right_click(QStringLiteral("cmdpr")));
        DO(*desk1, choose(QStringLiteral("Export with the dialog")));
        DO(*desk1, click(QStringLiteral("i_ftype")));
        DO(*desk1, type(QStringLiteral("X")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text i_ftype", "XLS");
        SEES(*desk1, "text i_fnamep", ".xlsx");
        DO(*desk1, click(QStringLiteral("i_action")));
        DO(*desk1, key(QStringLiteral("Home Return")));
        DO(*desk1, click(QStringLiteral("cmdExport")));
        QTRY_VERIFY_WITH_TIMEOUT(files("*.xlsx").size() == 1, 10000);
        QFile book(own.filePath(files("*.xlsx").value(0)));
        QVERIFY(book.open(QIODevice::ReadOnly));
        QCOMPARE(book.read(2), QByteArray("PK"));
        DO(*desk1, send(QStringLiteral("tab Bed plan")));
        done();
    }

    // The room plan by the keyboard: Ctrl+Shift+Down walks the room-type bar from "All" past
    // "No type" to the 8-bed dorms, and the plan shows D1 and D2 alone; a click on the
    // doubles shows P1 to P3 alone. The second desk's plan has its own choice: it stays while
    // the first desk chooses again and the second refreshes. Ctrl+Shift+Down goes on from the
    // last type to "All", every room again; Alt+Right and Alt+Left step the period a day on
    // and back; the focus stays where it was, and the step's tooltip names its key.
    void room_plan_by_keys()
    {
        NEEDS("booking_on_the_plan");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, send(QStringLiteral("tab Bed plan")));
        SEES(*desk1, "state opt1", "checked");
        const QString room = desk1->column(QStringLiteral("grid"), QStringLiteral("Room"));
        const auto shows = [&room](driven_desk& d, const char* code) {
            return d.send(QStringLiteral("row grid %1 %2").arg(room, QLatin1String(code))).text.toInt() >= 0;
        };
        const auto rooms_shown = [&](driven_desk& d) {
            QStringList out;
            for (const char* code : {"D1", "D2", "D3", "D4", "P1", "P2", "P3"})
                if (shows(d, code))
                    out << QLatin1String(code);
            return out.join(u' ');
        };
        QCOMPARE(rooms_shown(*desk1), QStringLiteral("D1 D2 D3 D4 P1 P2 P3"));
        const QString focus = desk1->focus().text;
        DO(*desk1, key(QStringLiteral("Ctrl+Shift+Down")));
        SEES(*desk1, "state opt2", "checked");  // "No type": every room where the plan stands
        QCOMPARE(rooms_shown(*desk1), QStringLiteral("D1 D2 D3 D4 P1 P2 P3"));
        DO(*desk1, key(QStringLiteral("Ctrl+Shift+Down")));
        SEES(*desk1, "state opt3", "checked");
        QCOMPARE(rooms_shown(*desk1), QStringLiteral("D1 D2"));
        SEES_EXACTLY(*desk1, "focus", focus);
        DO(*desk1, click(QStringLiteral("opt5")));
        SEES(*desk1, "state opt5", "checked");
        QCOMPARE(rooms_shown(*desk1), QStringLiteral("P1 P2 P3"));
        if (passed_.contains(QStringLiteral("second_desk_signs_on"))) {
            DO(*desk2, key(QStringLiteral("F5")));
            SEES(*desk2, "form", "Room plan");
            DO(*desk2, send(QStringLiteral("tab Bed plan")));
            SEES(*desk2, "state opt1", "checked");
            QCOMPARE(rooms_shown(*desk2), QStringLiteral("D1 D2 D3 D4 P1 P2 P3"));
            DO(*desk2, key(QStringLiteral("Ctrl+Shift+Up")));  // before "All": the last type
            SEES(*desk2, "state opt5", "checked");
            DO(*desk1, key(QStringLiteral("Ctrl+Shift+Up")));
            SEES(*desk1, "state opt4", "checked");
            QCOMPARE(rooms_shown(*desk1), QStringLiteral("D3 D4"));
            DO(*desk2, click(QStringLiteral("cmdrf")));
            SEES(*desk2, "state opt5", "checked");
            QCOMPARE(rooms_shown(*desk2), QStringLiteral("P1 P2 P3"));
            DO(*desk2, click(QStringLiteral("cmdExit2")));
            DO(*desk1, key(QStringLiteral("Ctrl+Shift+Down")));
            SEES(*desk1, "state opt5", "checked");
        }
        DO(*desk1, key(QStringLiteral("Ctrl+Shift+Down")));
        SEES(*desk1, "state opt1", "checked");
        QCOMPARE(rooms_shown(*desk1), QStringLiteral("D1 D2 D3 D4 P1 P2 P3"));
        // the period a day on and back by the keys
        const QString first = desk1->text(QStringLiteral("i_arrival")).text.trimmed();
        const QDate day = QDate::fromString(first, QStringLiteral("MM/dd/yyyy"));
        QVERIFY2(day.isValid(), qPrintable(first));
        const auto first_column = [this] {
            for (const QString& column : desk1->send(QStringLiteral("columns grid")).text.split(u'\n'))
                for (const QString& word : column.split(u' '))
                    if (const QDate d = QDate::fromString(word, QStringLiteral("MM/dd/yyyy")); d.isValid())
                        return d;
            return QDate();
        };
        QCOMPARE(first_column(), day);
        DO(*desk1, key(QStringLiteral("Alt+Right")));
        SEES(*desk1, "text i_arrival", day.addDays(1).toString(QStringLiteral("MM/dd/yyyy")));
        QCOMPARE(first_column(), day.addDays(1));
        DO(*desk1, key(QStringLiteral("Alt+Left")));
        SEES(*desk1, "text i_arrival", first);
        QCOMPARE(first_column(), day);
        SEES_EXACTLY(*desk1, "focus", focus);
        SEES(*desk1, "tip cmd_dn", "Alt+Right");
        SEES(*desk1, "tip opt3", "Ctrl+Shift+Down");
        done();
    }

    // The booking's billing page in edit mode: the open bill gets the stay's nights and
    // breakfasts, two beds at 25.50 and two breakfasts at 6.95 a night (the breakfast on the
    // morning after), to the cent, at the house's desk and in its currency, and is saved
    // with the booking.
    void bill_lines_and_totals()
    {
        NEEDS("saved_by_key");
        const QStringList stay = demo->rows(QStringLiteral("SELECT nights FROM s_reser WHERE %1").arg(where_booking()));
        QCOMPARE(stay.size(), 1);
        const int nights = stay[0].toInt();
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("BRANDT")));
        DO(*desk1, send(QStringLiteral("tab Billing")));
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES_EXACTLY(*desk1, "rows i_grid1", QString::number(2 * nights));
        SEES_EXACTLY(*desk1, "text d_amount", QString::number(nights * 64.90, 'f', 2));
        SEES_EXACTLY(*desk1, "text d_currency", "GBP");
        SEES_EXACTLY(*desk1, "text d_pos", "001");
        DO(*desk1, click(QStringLiteral("cmdAdd")));  // Save
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT count(*), sum(amount) FROM s_jhead WHERE %1").arg(where_booking()),
               QStringLiteral("1 %1").arg(QString::number(nights * 64.90, 'f', 2)));
        done();
    }

    // Preview shows the bill in a window of its own, on its first page; Escape closes it.
    void bill_preview()
    {
        NEEDS("bill_lines_and_totals");
        DO(*desk1, click(QStringLiteral("cmdpv")));
        SEES(*desk1, "windows", "(output) *");
        SEES(*desk1, "text page", "1");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        QVERIFY2(!desk1->send(QStringLiteral("windows")).text.contains(QLatin1String("(output)")), qPrintable(desk1->report()));
        done();
    }

    // The bill exported as PDF with the export dialog (the output menu of Print's right
    // click) reads back with the guest's name and the total.
    void bill_pdf_reads_back()
    {
        NEEDS("bill_lines_and_totals");
        const QString total = desk1->text(QStringLiteral("d_amount")).text.trimmed();
        const QString pdf = QDir(demo->root()).filePath(QStringLiteral("bill.pdf"));
        DO(*desk1, right_click(QStringLiteral("cmdpr")));  // the output menu
        DO(*desk1, choose(QStringLiteral("Export with the dialog")));
        SEES(*desk1, "text i_fnamep", "");
        if (!desk1->text(QStringLiteral("i_ftype")).text.contains(QLatin1String("PDF"))) {
            DO(*desk1, click(QStringLiteral("i_ftype")));
            DO(*desk1, type(QStringLiteral("P")));
            DO(*desk1, key(QStringLiteral("Return")));
            SEES(*desk1, "text i_ftype", "PDF");
        }
        // kept as a file: the first action, never shown or mailed from a test
        DO(*desk1, click(QStringLiteral("i_action")));
        DO(*desk1, key(QStringLiteral("Home Return")));
        DO(*desk1, click(QStringLiteral("i_fnamep")));
        DO(*desk1, type_over(pdf));
        DO(*desk1, click(QStringLiteral("cmdExport")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 10000);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(read.contains(QLatin1String("Brandt")), qPrintable(read));
        QVERIFY2(read.contains(total), qPrintable(read));
        done();
    }

    // --- article form
    // Data > Articles: the clerk adds an article by the keyboard (the number takes the
    // focus, the name fills the match code) and saves; the stored row is read back.
    void article_typed_and_saved()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D A")));
        SEES(*desk1, "form", "Articles");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_article");
        DO(*desk1, type(QStringLiteral("LOCKER")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_artd1");
        DO(*desk1, type(QStringLiteral("Locker per night")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_match", "LOCKER PER");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT match FROM s_article WHERE article = ?"), "LOCKER PER", xbase::value(xbase::padr(QStringLiteral("LOCKER"), 8)));
        DO(*desk1, key(QStringLiteral("Escape")));  // browsing: Esc closes the form
        done();
    }

    // The demo's weekend package on the components page: two beds at their own price, two
    // breakfasts at 10 % of the package price (9.99 each, cut down to the cent) and what
    // remains of 99.99.
    void package_breakdown()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D A")));
        SEES(*desk1, "form", "Articles");
        DO(*desk1, click(QStringLiteral("cmdEnd")));
        DO(*desk1, send(QStringLiteral("tab Components")));
        SEES(*desk1, "text Nelvpageframe1", "Components");
        SEES(*desk1, "text x_article4", "WEEKEND");
        SEES_EXACTLY(*desk1, "text x_package", "99.99");
        SEES_EXACTLY(*desk1, "text x_amount01", "51.00");
        SEES_EXACTLY(*desk1, "text x_amount02", "10 %: 19.98");
        SEES_EXACTLY(*desk1, "text x_remainder", "29.01");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end article form

    // --- guarantee codes
    // Data > Guarantee codes: the clerk adds a code by the keyboard and the mouse, a
    // prepayment stage of 10 days and 30 percent and a cancellation slot, and saves by key;
    // the control text holds the slots at their positions, the percent with its sign.
    void guarantee_code_added()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Guarantee codes")));
        SEES(*desk1, "form", "Guarantee codes");
        // the list names each code's description in the user's language
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Description", "Card guaranteed");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_pool");
        DO(*desk1, click(QStringLiteral("i_code")));
        DO(*desk1, type(QStringLiteral("FLEX10")));
        DO(*desk1, click(QStringLiteral("i_tpinad1d")));
        DO(*desk1, type(QStringLiteral("10")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_termpinad1");
        DO(*desk1, type(QStringLiteral("30")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Rate code, restrictions and cancellation")));
        DO(*desk1, click(QStringLiteral("i_canceld1")));
        DO(*desk1, type(QStringLiteral("7")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, type(QStringLiteral("50")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        // the stage's days right-aligned, its percent with its sign; the slot's days too
        const xbase::value list(xbase::padr(QStringLiteral("guarantee"), 10)), code(xbase::padr(QStringLiteral("FLEX10"), 15));
        STORED(QStringLiteral("SELECT COUNT(*) FROM c_code WHERE field = ? AND code = ? AND SUBSTR(control, 1, 7) = ?"), "1", list, code,
               xbase::value(QStringLiteral(" 1030% ")));
        STORED(QStringLiteral("SELECT COUNT(*) FROM c_code WHERE field = ? AND code = ? AND SUBSTR(control, 41, 4) = ?"), "1", list, code,
               xbase::value(QStringLiteral(" 750")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end guarantee codes

    // --- dated prices
    // Data > Dated prices: the clerk adds a price of the breakfast by the keyboard (the
    // article takes the focus; Tab passes the find button to the first day) and saves; the
    // stored row is read back, and the same day again is refused as a used key.
    void dated_price_typed_and_saved()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D P")));
        SEES(*desk1, "form", "Dated prices");
        // the list names each row's article: the breakfast's first price is the third row
        SEES_EXACTLY(*desk1, "row NelvGrid1 1 Breakfast", "2");  // column 1: the name
        SEES_EXACTLY(*desk1, "cell NelvGrid1 2 Article", "BREAKF");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_article");
        DO(*desk1, type(QStringLiteral("BREAKF")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text d_article", "Breakfast");
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_pricedate");
        DO(*desk1, type_over(shown(30)));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_pricea");
        DO(*desk1, type_over(QStringLiteral("7.50")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT pricea FROM s_pricelist WHERE article = ? AND pricedate = ?"), "7.50",
               xbase::value(xbase::padr(QStringLiteral("BREAKF"), 8)), xbase::value(on(30)));
        DO(*desk1, key(QStringLiteral("Escape")));  // browsing: Esc closes the form
        done();
    }

    // The second desk types the same breakfast price for the same day: the row the first desk
    // saved is in the shared data, so the save is refused as a used key and nothing is stored
    // twice; Undo drops the refused row.
    void second_desk_refused_the_same_dated_price()
    {
        NEEDS("dated_price_typed_and_saved");
        NEEDS("second_desk_signs_on");
        DO(*desk2, key(QStringLiteral("Alt+D P")));
        SEES(*desk2, "form", "Dated prices");
        DO(*desk2, click(QStringLiteral("cmdAdd")));
        SEES(*desk2, "focus", "i_article");
        DO(*desk2, type(QStringLiteral("BREAKF")));
        DO(*desk2, key(QStringLiteral("Tab")));
        DO(*desk2, key(QStringLiteral("Tab")));
        DO(*desk2, type_over(shown(30)));
        DO(*desk2, key(QStringLiteral("Tab")));
        DO(*desk2, type_over(QStringLiteral("8.00")));
        DO(*desk2, key(QStringLiteral("Tab")));
        DO(*desk2, key(QStringLiteral("Ctrl+S")));
        SEES(*desk2, "form", "Please check");
        SEES(*desk2, "text errorm", "This key exists already. Please enter another one.");
        DO(*desk2, key(QStringLiteral("Return")));
        SEES(*desk2, "form", "Dated prices");
        SEES(*desk2, "text cmdAdd", "Save");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_pricelist WHERE article = ? AND pricedate = ?"), "1",
               xbase::value(xbase::padr(QStringLiteral("BREAKF"), 8)), xbase::value(on(30)));
        STORED(QStringLiteral("SELECT pricea FROM s_pricelist WHERE article = ? AND pricedate = ?"), "7.50",
               xbase::value(xbase::padr(QStringLiteral("BREAKF"), 8)), xbase::value(on(30)));
        DO(*desk2, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk2->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk2, click(QStringLiteral("command1")));  // the typed row goes
        SEES(*desk2, "text cmdAdd", "Add");
        DO(*desk2, key(QStringLiteral("Escape")));
        done();
    }
    // --- end dated prices

    // --- guest form pages 3 to 8
    // The guest file from the menu: ROSSI's notes and stays show the earlier stay of the
    // history and the booking ROSSI holds as guest and customer; the card page shows no card
    // number; Escape closes the form in browse mode.
    void guest_stays_and_bookings()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R G")));
        SEES(*desk1, "form", "Guests");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("ROSSI")));
        // the demo's earlier stay and every stored stay and booking of ROSSI's (the second
        // desk books ROSSI too)
        const QString rossi = xbase::padl(QStringLiteral("4"), 10);
        const QStringList stays = demo->rows(QStringLiteral("SELECT count(*) FROM s_guest_st WHERE guest = ?"), {xbase::value(rossi)});
        const QStringList bookings = demo->rows(
            QStringLiteral("SELECT count(*) FROM s_reser WHERE guest_r = ? OR guest_g = ? OR guest_i = ?"),
            {xbase::value(rossi), xbase::value(rossi), xbase::value(rossi)});
        QVERIFY(!stays.isEmpty() && stays[0].toInt() >= 1 && !bookings.isEmpty() && bookings[0].toInt() >= 1);
        DO(*desk1, send(QStringLiteral("tab Notes and stays")));
        SEES_EXACTLY(*desk1, "rows grid3", stays[0]);
        SEES_EXACTLY(*desk1, "rows grid3a", bookings[0]);
        // the guest's count of stays and the last one, as the demo's history holds them
        SEES_EXACTLY(*desk1, "text i_stays", "1");
        SEES(*desk1, "text i_last_stay", "/");
        DO(*desk1, send(QStringLiteral("tab Card and contacts")));
        SEES_EXACTLY(*desk1, "text i_ccnumber", "");
        DO(*desk1, click(QStringLiteral("h_guest")));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        done();
    }
    // The guest file from the menu, ROSSI's notes and stays: a click on the number of the
    // demo's booking 4 in the active list opens it in the reservation form, in front of the
    // guest file.
    void reservation_from_the_guests_active_list()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R G")));
        SEES(*desk1, "form", "Guests");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("ROSSI")));
        DO(*desk1, send(QStringLiteral("tab Notes and stays")));
        DO(*desk1, click_row_showing(QStringLiteral("grid3a"), QStringLiteral("Number"), QStringLiteral("4")));
        SEES(*desk1, "form", "Reservations");
        DO(*desk1, send(QStringLiteral("tab Stay")));
        SEES_EXACTLY(*desk1, "text i_reg", "4");
        DO(*desk1, send(QStringLiteral("tab List")));
        done();
    }
    // --- end guest form pages 3 to 8

    // --- guest special prices
    // The guest file from the menu: on ROSSI's special-prices page the clerk edits, types a
    // valid-from date, adds the price date (the question's default: a price date), finds the
    // demo's two articles open to guest prices at their list prices, gives the late
    // check-out 12.00 for every day in the grid and saves; the stored rows carry ROSSI's
    // number, one for each article.
    void guest_special_prices()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R G")));
        SEES(*desk1, "form", "Guests");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("ROSSI")));
        DO(*desk1, send(QStringLiteral("tab Special prices")));
        SEES(*desk1, "state cmdNewDate", "disabled");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "focus", "i_pricedate");
        DO(*desk1, type(shown(30)));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "state cmdNewDate", "enabled");
        DO(*desk1, click(QStringLiteral("cmdNewDate")));
        SEES(*desk1, "text message", "special prices");
        DO(*desk1, key(QStringLiteral("Return")));  // Price date
        SEES_EXACTLY(*desk1, "rows i_grid1", "2");
        const drive_answer late = desk1->row_showing(QStringLiteral("i_grid1"), QStringLiteral("Article"), QStringLiteral("LATEOUT"));
        QVERIFY2(late && late.text.toInt() >= 0, qPrintable(desk1->report()));
        const int r = late.text.toInt();
        SEES_EXACTLY(*desk1, QStringLiteral("cell i_grid1 %1 List price").arg(r), "15.00");
        DO(*desk1, click_cell(QStringLiteral("i_grid1"), r, QStringLiteral("Every day")));
        DO(*desk1, type(QStringLiteral("12")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, QStringLiteral("cell i_grid1 %1 Every day").arg(r), "12.00");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        const QString rossi = xbase::padl(QStringLiteral("4"), 10);
        STORED(QStringLiteral("SELECT article, jdiscount FROM s_guest_p WHERE guest = ? ORDER BY article"), "LATEOUT 12.00|TOWELS 0.00",
               xbase::value(rossi));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        done();
    }
    // --- end guest special prices

    // --- merge of duplicate guests
    // Miscellaneous > Merge duplicate guests: DEMO's level cannot merge, and hears so at
    // once, before any question; the window does not open and both guests stay.
    void merge_window_asks_before_it_runs()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+M M")));
        SEES(*desk1, "message", "Merging guests needs security level 30.");
        DO(*desk1, key(QStringLiteral("Return")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("form"), QStringLiteral("Merge duplicate guests"), 500), qPrintable(desk1->report()));
        STORED(QStringLiteral("SELECT count(*) FROM s_guest WHERE guest IN (?, ?)"), "2",
               xbase::value(xbase::padl(QStringLiteral("3"), 10)), xbase::value(xbase::padl(QStringLiteral("2"), 10)));
        done();
    }
    // --- end merge of duplicate guests

    // --- blacklist and guest exchange
    // Miscellaneous > Blacklist and guest exchange: the clerk names an empty folder, ticks
    // the blacklist and the guests and makes a new package with Alt+N; the window says what
    // it wrote and the package file is there; Escape closes the window.
    void exchange_package_made()
    {
        NEEDS("sign_on");
        QTemporaryDir dir;
        DO(*desk1, key(QStringLiteral("Alt+M X")));
        SEES(*desk1, "form", "Blacklist and guest exchange");
        DO(*desk1, click(QStringLiteral("i_dir")));
        DO(*desk1, type(dir.path()));
        DO(*desk1, click(QStringLiteral("i_cub")));
        DO(*desk1, click(QStringLiteral("i_cug")));
        DO(*desk1, key(QStringLiteral("Alt+N")));
        SEES(*desk1, "text d_result", ": blacklist entries");
        QVERIFY(QFile::exists(dir.path() + QStringLiteral("/hqpar.db")));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        done();
    }
    // --- end blacklist and guest exchange

    // --- spreadsheet guest import
    // Miscellaneous > Spreadsheet guest import: the clerk names a spreadsheet lying in
    // EXCHANGE, chooses individuals, gives the last and the first name their columns (the
    // example shows the first row's value) and imports; both rows are guests stamped by the
    // import and the mapping is kept under the file's name. Undo import takes exactly those
    // guests away again; Escape closes the window.
    void spreadsheet_of_guests_imported_and_undone()
    {
        NEEDS("sign_on");
        const QString exchange = demo->root() + QStringLiteral("/EXCHANGE");
        QDir().mkpath(exchange);
        QFile f(exchange + QStringLiteral("/road guests.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Ann;Sheetley\nBob;Sheetley\n");
        f.close();
        DO(*desk1, key(QStringLiteral("Alt+M S")));
        SEES(*desk1, "form", "Spreadsheet guest import");
        SEES(*desk1, "focus", "i_filename");
        DO(*desk1, type(QStringLiteral("road guests.csv")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "rows preview", "2");
        DO(*desk1, key(QStringLiteral("Alt+N")));
        SEES_EXACTLY(*desk1, "cell assign 1 Target", "ind_last");
        DO(*desk1, click_cell(QStringLiteral("assign"), 1, QStringLiteral("Expression")));
        DO(*desk1, type(QStringLiteral("(2)")));
        DO(*desk1, key(QStringLiteral("Return")));
        DO(*desk1, click_cell(QStringLiteral("assign"), 2, QStringLiteral("Expression")));
        DO(*desk1, type(QStringLiteral("(1)")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "cell assign 1 Example", "Sheetley");
        SEES_EXACTLY(*desk1, "cell assign 2 Example", "Ann");
        DO(*desk1, key(QStringLiteral("Alt+I")));
        SEES_EXACTLY(*desk1, "state cmdUndo", "enabled");
        STORED(QStringLiteral("SELECT firstname, name2 FROM s_guest WHERE lastname LIKE 'Sheetley%' ORDER BY guest"),
               "Ann Ann Sheetley|Bob Bob Sheetley");
        STORED(QStringLiteral("SELECT control FROM c_code WHERE field = 'gimport' AND code = ?"), "ind_last       =(2)",
               xbase::value(xbase::padr(QStringLiteral("road_guests 002"), 15)));
        DO(*desk1, key(QStringLiteral("Alt+U")));
        SEES_EXACTLY(*desk1, "state cmdUndo", "disabled");
        STORED(QStringLiteral("SELECT count(*) FROM s_guest WHERE lastname LIKE 'Sheetley%'"), "0");
        DO(*desk1, key(QStringLiteral("Escape")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("form"), QStringLiteral("Spreadsheet guest import"), 500), qPrintable(desk1->report()));
        done();
    }
    // --- end spreadsheet guest import

    // --- guest import from other installations
    // Miscellaneous > Guest import from other installations: a second installation named in
    // a house row is a source. With every action shown, Start opens the candidate dialog for
    // its first guest, Anna Miller, with the guest file's own Anna Miller as a candidate; the
    // clerk picks her and takes her with Alt+U, and ends the run with Escape at the next
    // source guest. One link is stored, to the guest file's Anna Miller, and nobody is added.
    // Before any house names another installation: the import says so, and names the
    // house's field by the caption the house form gives it.
    void guest_import_names_the_house_field()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+M I")));
        SEES(*desk1, "form", "Guest import from other installations");
        DO(*desk1, click(QStringLiteral("cmdstart")));
        SEES(*desk1, "text d_result", "\"Own installation folder\"");
        const drive_answer said = desk1->text(QStringLiteral("d_result"));
        QVERIFY2(said && !said.text.contains(QLatin1String("fuser12")), qPrintable(said.text));
        DO(*desk1, key(QStringLiteral("Escape")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("form"), QStringLiteral("Guest import from other installations"), 500),
                 qPrintable(desk1->report()));
        done();
    }
    void import_from_another_installation_asks()
    {
        NEEDS("sign_on");
        demo_installation source(hqdesk);
        QVERIFY2(source.made(), qPrintable(source.error()));
        QVERIFY(demo->execute(QStringLiteral("INSERT INTO s_firm (org, firm, orgc, firmc, descript, fuser12) "
                                             "VALUES ('090', '001', '001', '002', 'Other hostel', ?)"),
                              {xbase::value(source.root())}) > 0);
        for (const auto& [code, control] : {std::pair{"0", "*SOUND"}, std::pair{"1", ".T."}})
            demo->execute(QStringLiteral("INSERT INTO c_code (field, code, control) VALUES ('sql', ?, ?)"),
                          {xbase::value(QString::fromLatin1(code)), xbase::value(QString::fromLatin1(control))});
        const QString guests_before = demo->rows(QStringLiteral("SELECT count(*) FROM s_guest")).join(u'|');
        DO(*desk1, key(QStringLiteral("Alt+M I")));
        SEES(*desk1, "form", "Guest import from other installations");
        DO(*desk1, click(QStringLiteral("i_showact")));
        SEES_EXACTLY(*desk1, "state i_showact", "enabled checked");
        DO(*desk1, click(QStringLiteral("cmdstart")));
        SEES(*desk1, "title", "Import a guest");
        SEES(*desk1, "text i_currentry", "Anna Miller, ");
        SEES_EXACTLY(*desk1, "state cmduse", "disabled");
        DO(*desk1, click_cell(QStringLiteral("i_matches"), 0, QStringLiteral("0")));
        SEES_EXACTLY(*desk1, "state cmduse", "enabled");
        DO(*desk1, key(QStringLiteral("Alt+U")));
        SEES(*desk1, "text i_currentry", "Chidi Okafor, ");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Guest import from other installations");
        SEES_EXACTLY(*desk1, "state cmdstart", "enabled");
        STORED(QStringLiteral("SELECT guest, subguest FROM s_guest_a"), "1 1");
        QCOMPARE(demo->rows(QStringLiteral("SELECT count(*) FROM s_guest")).join(u'|'), guests_before);
        DO(*desk1, key(QStringLiteral("Escape")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("form"), QStringLiteral("Guest import from other installations"), 500),
                 qPrintable(desk1->report()));
        demo->execute(QStringLiteral("DELETE FROM s_firm WHERE org = '090'"));
        done();
    }
    // --- end guest import from other installations

    // --- caller identification
    // Reservations > Caller identification: the window opens on the clerk's house with the
    // demonstration's line in its device list; choosing it opens the line and offers to keep
    // it as the clerk's default; Escape closes the window and the entry is offered again.
    void caller_window_opens_the_line()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R C")));
        SEES(*desk1, "form", "Caller identification");
        SEES(*desk1, "state cmdDefUser", "disabled");
        DO(*desk1, click(QStringLiteral("i_device")));
        DO(*desk1, key(QStringLiteral("Down")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "text d_device", "Demonstration line");
        SEES(*desk1, "state cmdDefUser", "enabled");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        done();
    }
    // --- end caller identification

    // --- phone tags of caller identification
    // The supervisor, on a desk of its own, opens Reservations > Caller identification: the
    // guest file has no index for the demo's settings of phone and phone2, and the window asks
    // to build each; the supervisor builds both with Enter, and they are the installation's
    // tags. The demonstration line chosen, a call from Sara Lindqvist's number (kept with a
    // blank and a dash in her guest record) is answered: the window shows the number and opens
    // her guest form on its address; the call ends, Escape closes the guest form and the window.
    void supervisor_builds_the_phone_tags()
    {
        NEEDS("sign_on");
        auto desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        QVERIFY(desk3->running());
        DO(*desk3, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        DO(*desk3, key(QStringLiteral("Alt+R C")));
        SEES(*desk3, "text message", "has no index phone for the look-up");
        DO(*desk3, key(QStringLiteral("Return")));  // Build
        SEES(*desk3, "text message", "has no index phone2 for the look-up");
        DO(*desk3, key(QStringLiteral("Return")));
        SEES(*desk3, "form", "Caller identification");
        QCOMPARE(demo->added_tags(QStringLiteral("s_guest")).join(u'|'),
                 QStringLiteral("phone PADR(UPPER(ALLTRIM(STRTRAN(STRTRAN(phone, ' ', ''), '-', ''))), 20)+org+firm|"
                                "phone2 PADR(UPPER(ALLTRIM(STRTRAN(STRTRAN(phone2, ' ', ''), '-', ''))), 20)+org+firm"));
        DO(*desk3, click(QStringLiteral("i_device")));
        DO(*desk3, key(QStringLiteral("Down")));
        DO(*desk3, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk3, "text d_device", "Demonstration line");
        DO(*desk3, send(QStringLiteral("line ring +46184712250")));
        SEES_EXACTLY(*desk3, "text i_cidnum", "+46184712250");
        DO(*desk3, send(QStringLiteral("line answer")));
        SEES(*desk3, "form", "Guests");
        SEES_EXACTLY(*desk3, "text i_name2", "Lindqvist");
        DO(*desk3, send(QStringLiteral("line hangup")));
        DO(*desk3, key(QStringLiteral("Escape")));
        SEES(*desk3, "form", "Caller identification");
        DO(*desk3, key(QStringLiteral("Escape")));
        QVERIFY2(desk3->exit_through_menu(), qPrintable(desk3->report()));
        done();
    }
    // --- end phone tags of caller identification

    // --- parameter package exchange
    // Data for DEMO, a front-desk user below level "30": the menu offers no parameter
    // packages (the form's own refusals for such a user are tested with the form); Escape
    // leaves the menu.
    void parameter_packages_not_offered_below_level_30()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        SEES(*desk1, "menu", "Rooms");
        const drive_answer entries = desk1->send(QStringLiteral("menu"));
        QVERIFY2(entries && !entries.text.contains(QLatin1String("Parameter packages")), qPrintable(entries.text));
        QVERIFY2(!desk1->choose(QStringLiteral("Parameter packages")), qPrintable(desk1->report()));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end parameter package exchange

    // --- reservation search bar
    // Ctrl+F docks the search bar in the user's house; with more days a matchcode finds the
    // stay, Escape closes the bar again and gives its menu entry back.
    void search_bar_finds_a_stay()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Ctrl+F")));
        SEES(*desk1, "text cmdfirm", "Harbour Hostel");
        SEES(*desk1, "state menu135", "disabled");  // one bar at a time
        SEES(*desk1, "focus", "i_string");          // the text is typed next
        DO(*desk1, click(QStringLiteral("i_moredays")));
        DO(*desk1, click(QStringLiteral("i_string")));
        DO(*desk1, type(QStringLiteral("mil")));
        DO(*desk1, key(QStringLiteral("Return")));
        // the demo books its stays as type "21", confirmed stays
        const drive_answer row = desk1->row_showing(QStringLiteral("M_searchgrid1"), QStringLiteral("Reservation"), QStringLiteral("MILLER/1"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        const QString cell = QStringLiteral("cell M_searchgrid1 %1 ").arg(row.text);
        SEES_EXACTLY(*desk1, cell + QStringLiteral("Reservation"), "MILLER/1");
        SEES(*desk1, cell + QStringLiteral("Type"), "21");
        SEES_EXACTLY(*desk1, cell + QStringLiteral("Path"), "1/1");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "state menu135", "enabled");
        done();
    }
    // --- end reservation search bar

    // --- stay lists
    // The room plan's next page (Ctrl+PgDown from the plan) lists the period's arrivals,
    // MILLER's stay among them, shown expected. On its state column Space opens the state
    // menu; "Checked in" stores the path's state and the refilled list shows it on MILLER's
    // row; two pages on, the in-house list shows MILLER checked in.
    void arrivals_list_checks_a_guest_in()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(shown(-1)));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "columns grid", shown(-1));
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown")));
        SEES(*desk1, "columns a_calendar08", "Guest / reservation");
        const drive_answer row = desk1->row_showing(QStringLiteral("a_calendar08"), QStringLiteral("Guest / reservation"),
                                                    QStringLiteral("MILLER"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        const QString cell = QStringLiteral("cell a_calendar08 %1 ").arg(row.text);
        SEES_EXACTLY(*desk1, cell + QStringLiteral("State"), "");
        DO(*desk1, click_cell(QStringLiteral("a_calendar08"), row.text.toInt(), QStringLiteral("Bill")));
        DO(*desk1, key(QStringLiteral("Left")));
        DO(*desk1, key(QStringLiteral("Space")));
        SEES(*desk1, "menu", "Checked in");
        DO(*desk1, choose(QStringLiteral("Checked in")));
        // the demo's stays lie ahead of today: the check-in is asked about first
        SEES(*desk1, "message", "after today. Check in all the same?");
        DO(*desk1, click(QStringLiteral("command1")));  // Check in
        SEES(*desk1, cell + QStringLiteral("State"), "in");
        QCOMPARE(demo->rows(QStringLiteral("SELECT checkio FROM s_reser_p WHERE ident = ?"),
                            {xbase::value(QStringLiteral("00100200000001001"))})
                     .join(u'|'),
                 QStringLiteral("1"));
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown Ctrl+PgDown")));
        const drive_answer in_house = desk1->row_showing(QStringLiteral("a_calendar21"), QStringLiteral("Guest / reservation"),
                                                         QStringLiteral("MILLER"));
        QVERIFY2(in_house && in_house.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }

    // The second desk's room plan, on the same period: its in-house list shows MILLER as the
    // first desk checked him in, read from the shared data.
    void second_desk_sees_the_check_in()
    {
        NEEDS("arrivals_list_checks_a_guest_in");
        NEEDS("second_desk_signs_on");
        DO(*desk2, key(QStringLiteral("F5")));
        SEES(*desk2, "form", "Room plan @Harbour Hostel");
        DO(*desk2, click(QStringLiteral("i_arrival")));
        DO(*desk2, type_over(shown(-1)));
        DO(*desk2, key(QStringLiteral("Tab")));
        DO(*desk2, key(QStringLiteral("Ctrl+PgDown Ctrl+PgDown Ctrl+PgDown")));
        const drive_answer row = desk2->row_showing(QStringLiteral("a_calendar21"), QStringLiteral("Guest / reservation"),
                                                    QStringLiteral("MILLER"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk2->report()));
        SEES(*desk2, QStringLiteral("cell a_calendar21 %1 State").arg(row.text), "in");
        DO(*desk2, key(QStringLiteral("Escape")));
        done();
    }
    // --- end stay lists

    // --- housekeeping board
    // The day view (F6) on today with one night, its page "Housekeeping": the clerk selects
    // every room with "a", marks them cleaned with the button's key and confirms with Enter;
    // one entry a room is stored. With the undo box ticked the same key takes the marks back.
    void housekeeping_board_marks_and_takes_back()
    {
        NEEDS("sign_on");
        const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        const QString day = xbase::dtos(xbase::date::from_qdate(QDate::currentDate()));
        const QString rooms = demo->rows(QStringLiteral("SELECT COUNT(*) FROM s_room"), {}).join(QString());
        DO(*desk1, key(QStringLiteral("F6")));
        SEES(*desk1, "form", "Day view");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(today));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Housekeeping")));
        SEES(*desk1, "columns roomgrid", "Room");
        SEES_EXACTLY(*desk1, "cell roomgrid 0 Room", "D1(8)");
        SEES(*desk1, "state cmdClean", "disabled");
        DO(*desk1, click_cell(QStringLiteral("roomgrid"), 0, QStringLiteral("Room")));
        DO(*desk1, key(QStringLiteral("a")));
        SEES(*desk1, "state cmdClean", "enabled");
        DO(*desk1, key(QStringLiteral("Alt+L")));
        SEES(*desk1, "message", "Mark the selected rooms?");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "cell roomgrid 0 Cl.", "X");
        STORED("SELECT COUNT(*) FROM s_rstatus WHERE rstype = 'C' AND regdate = ?", rooms, xbase::value(xbase::date::from_dtos(day)));
        DO(*desk1, click(QStringLiteral("i_undo")));
        DO(*desk1, key(QStringLiteral("Alt+L")));
        SEES(*desk1, "message", "Mark the selected rooms?");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "cell roomgrid 0 Cl.", "");
        STORED("SELECT COUNT(*) FROM s_rstatus WHERE rstype = 'C' AND regdate = ?", "0", xbase::value(xbase::date::from_dtos(day)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end housekeeping board

    // --- count-sheet rows and the card log
    // Data > Count-sheet rows: the demo's sheet in code order; the clerk adds the 5 pound
    // coins by the keyboard (the code takes the focus after Add), without the input flags,
    // which a front-desk user below level "30" cannot set; the stored row is read back.
    void count_sheet_row_added()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D W")));
        SEES(*desk1, "form", "Count-sheet rows");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Code", "C001");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_article");
        DO(*desk1, type(QStringLiteral("C500")));
        DO(*desk1, click(QStringLiteral("i_artd1")));
        DO(*desk1, type(QStringLiteral("5 pound coins")));
        DO(*desk1, click(QStringLiteral("i_pricea")));
        DO(*desk1, type_over(QStringLiteral("5")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "state i_inp_qu", "disabled");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT artd1, pricea FROM s_countca WHERE article = ? AND inp_qu <> 'Y'"), "5 pound coins 5.00",
               xbase::value(xbase::padr(QStringLiteral("C500"), 8)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }

    // Cash desk > Card transactions: the log of the house opens on its last row, the demo's
    // card token of MILLER's booking (no receipt, so no journal posting shown); it offers no
    // add or edit; page 2 shows the terminal's time; Escape closes it.
    void card_log_shows_the_token()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C T")));
        SEES(*desk1, "form", "Card transactions @Harbour Hostel");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Kind", "2");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Terminal", "T0000001");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Journal", "");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Receipt", "0");
        // the bar the clerk sees: moves and exit, no add or edit
        const drive_answer seen = desk1->send(QStringLiteral("controls"));
        QVERIFY2(seen && seen.text.contains(QLatin1String("cmdEnd ")) && seen.text.contains(QLatin1String("cmdExit ")), qPrintable(seen.text));
        QVERIFY2(!seen.text.contains(QLatin1String("cmdAdd ")) && !seen.text.contains(QLatin1String("cmdEdit ")), qPrintable(seen.text));
        DO(*desk1, send(QStringLiteral("tab Transaction")));
        SEES(*desk1, "text i_ccdate", "18:00");
        SEES_EXACTLY(*desk1, "text i_cctransr", "000481");
        SEES_EXACTLY(*desk1, "text i_amount", "");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end count-sheet rows and the card log

    // --- channel connections
    // Data > Channel connections: the clerk adds a connection of the own booking server by
    // the keyboard (the id takes the focus, the family's picker by its code, the channel
    // house padded to six digits, the password masked), gives it the house on page 3 and
    // saves with the key, taking the warning that the password travels without TLS; the
    // stored row holds the sealed password, never the typed one.
    void channel_connection_added()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Channel connections")));
        SEES(*desk1, "form", "Channel connections");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_id");
        DO(*desk1, type(QStringLiteral("WEB2")));
        DO(*desk1, click(QStringLiteral("i_descr")));
        DO(*desk1, type(QStringLiteral("Partner pages")));
        DO(*desk1, click(QStringLiteral("i_in_stype")));
        DO(*desk1, type(QStringLiteral("A")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_in_server");
        DO(*desk1, type(QStringLiteral("partner.example")));
        // a new connection speaks TLS; this partner offers plain HTTP only
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_in_secure");
        SEES_EXACTLY(*desk1, "state i_in_secure", "enabled checked");
        DO(*desk1, key(QStringLiteral("Space")));
        SEES_EXACTLY(*desk1, "state i_in_secure", "enabled unchecked");
        DO(*desk1, click(QStringLiteral("i_in_passwd")));
        DO(*desk1, type(QStringLiteral("Typed-Secret-7")));
        SEES_EXACTLY(*desk1, "text i_in_passwd", "**************");
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_in_house");
        DO(*desk1, type(QStringLiteral("77")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_in_house", "000077");
        DO(*desk1, send(QStringLiteral("tab House and uploads")));
        DO(*desk1, click(QStringLiteral("i_org")));
        DO(*desk1, type(QStringLiteral("001")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "focus", "i_firm");
        DO(*desk1, type(QStringLiteral("002")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        // a password without TLS: the desk warns, Enter takes the notice
        SEES(*desk1, "message", "sent without TLS");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT in_house, firm FROM s_internet WHERE id = ?"), "000077 002", xbase::value(xbase::padr(QStringLiteral("WEB2"), 6)));
        const QString sealed = demo->rows(QStringLiteral("SELECT in_passwd FROM s_internet WHERE id = ?"), {xbase::value(xbase::padr(QStringLiteral("WEB2"), 6))}).join(QString());
        QVERIFY(!sealed.trimmed().isEmpty());
        QVERIFY(!sealed.contains(QStringLiteral("Typed-Secret")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end channel connections

    // --- desk definitions
    // Data > Cash-desk devices (from level "30": the supervisor on a desk of its own) edits the
    // demo's desk 001, gives it the card terminal's port 3 on the drawer and terminal page by
    // the keyboard and saves by key; the entry holds the digit at its position.
    void desk_port_edited()
    {
        NEEDS("sign_on");
        auto desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        QVERIFY(desk3->running());
        DO(*desk3, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        DO(*desk3, key(QStringLiteral("Alt+D")));
        DO(*desk3, choose(QStringLiteral("Cash-desk devices")));
        SEES(*desk3, "form", "Desk definitions");
        DO(*desk3, click(QStringLiteral("cmdEdit")));
        SEES(*desk3, "text cmdAdd", "Save");
        DO(*desk3, send(QStringLiteral("tab Drawer and card terminal")));
        DO(*desk3, click(QStringLiteral("i_cardpay")));
        DO(*desk3, type(QStringLiteral("3")));
        DO(*desk3, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk3, "state i_cmdpw", "enabled");
        DO(*desk3, key(QStringLiteral("Ctrl+S")));
        SEES(*desk3, "text cmdAdd", "Add");
        const xbase::value list(xbase::padr(QStringLiteral("posd"), 10)), code(xbase::padr(QStringLiteral("001"), 15));
        STORED(QStringLiteral("SELECT COUNT(*) FROM c_code WHERE field = ? AND code = ? AND SUBSTR(control, 113, 1) = ?"), "1", list, code,
               xbase::value(QStringLiteral("3")));
        DO(*desk3, key(QStringLiteral("Escape")));
        QVERIFY2(desk3->exit_through_menu(), qPrintable(desk3->report()));
        done();
    }
    // --- end desk definitions

    // --- shift form (its opening, first of the desk's day)
    // Cash desk > Shift opening and end of shift: the demo's desk 001 is closed; the cashier
    // opens the shift with F2 (the start of shift is booked), counts on page 2 (what the
    // page gives), books the opening difference on the balance with Enter on the question,
    // and the form closes; later the same road ends the shift: the closing difference is
    // booked with the desk's first Z number and the desk is closed.
    bool shift_count_and_balance(driven_desk& d)
    {
        // the count pages in turn (money, and goods where the house counts stock): each one's
        // own book button, its question taken with Enter, until the balance's button has the
        // focus; without a count page the page's Next
        // the float in the drawer: 2 of the sheet's seventh row
        if (d.send(QStringLiteral("controls")).text.contains(QLatin1String("i_cashgrid "))) {
            if (!d.click_cell(QStringLiteral("i_cashgrid"), 6, QStringLiteral("Pieces")) || !d.type(QStringLiteral("2")) ||
                !d.key(QStringLiteral("Return")))
                return false;
        }
        for (int k = 0; k < 16; ++k) {
            if (const drive_answer f = d.send(QStringLiteral("focus")); f && f.text.trimmed() == u"cmdcashd")
                break;
            if (const drive_answer m = d.send(QStringLiteral("message")); m && !m.text.trimmed().isEmpty()) {
                if (!d.key(QStringLiteral("Return")))
                    return false;
                QTest::qWait(150);
                continue;
            }
            const drive_answer seen = d.send(QStringLiteral("controls"));
            if (!seen)
                return false;
            d.click(seen.text.contains(QLatin1String("cmdnext ")) ? QStringLiteral("cmdnext") : QStringLiteral("cmdcash"));
            QTest::qWait(150);
        }
        if (!d.wait_for(QStringLiteral("focus"), QStringLiteral("cmdcashd"), 5000))
            return false;
        if (!d.key(QStringLiteral("Space")) || !d.wait_for(QStringLiteral("message"), QString(), 5000))
            return false;
        // a difference above 10 is asked about first (its default is No): booked all the same
        if (d.wait_for(QStringLiteral("message"), QStringLiteral("more than 10"), 500) && !d.click(QStringLiteral("command1")))
            return false;
        return d.wait_for(QStringLiteral("message"), QStringLiteral("Book the difference now?"), 5000) && d.key(QStringLiteral("Return"));
    }
    // What the desk committed, asked again for a while: the booking runs after the answer.
    bool stored_soon(const QString& sql, const QString& expected, const std::vector<xbase::value>& params)
    {
        for (int k = 0; k < 250; ++k) {
            if (demo->rows(sql, params).join(u'|') == expected)
                return true;
            QTest::qWait(40);
        }
        qWarning("stored: %s", qPrintable(demo->rows(sql, params).join(u'|')));
        return false;
    }
    void shift_opened_and_counted()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C S")));
        SEES(*desk1, "form", "Shift opening and end of shift @Harbour Hostel");
        SEES_EXACTLY(*desk1, "text d_pos", "001");
        SEES(*desk1, "text cEdit", "Open shift");
        DO(*desk1, key(QStringLiteral("F2")));
        SEES(*desk1, "text cEdit", "Back");
        STORED(QStringLiteral("SELECT transact, jposno FROM s_jhead WHERE jposno = ? AND transact = '30'"), "30 001",
               xbase::value(QStringLiteral("001")));
        QVERIFY2(shift_count_and_balance(*desk1), qPrintable(desk1->report()));
        QVERIFY(stored_soon(QStringLiteral("SELECT transact FROM s_jhead WHERE jposno = ? AND transact IN ('24', '25') ORDER BY journalpno"),
                            QStringLiteral("24"), {xbase::value(QStringLiteral("001"))}));
        // the shift report goes to the default printer, which the test's machine lacks: the clerk
        // cancels the question what to do instead
        SEES(*desk1, "message", "No printer is set up on this computer");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end shift form (its opening)

    // --- cash-desk sale
    // Cash desk > Cash desk by its key: the sale form of the demo's desk 001; Edit starts a
    // sale (bill 1 of the desk's holder), the coffee button adds its line at the list price,
    // the cash button pays and issues: receipt "10" under the desk's posting with its line and
    // cash payment, the receipt's text shown and the next bill started; Escape undoes the new
    // empty bill, a second Escape closes the form. The toolbar's button opens it on a sale.
    void cash_sale_by_keys()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Ctrl+K")));
        SEES(*desk1, "form", "Cash desk @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        SEES_EXACTLY(*desk1, "text d_pos", "001");
        DO(*desk1, click(QStringLiteral("cmdcash01")));
        SEES_EXACTLY(*desk1, "text d_amount", "2.20");
        DO(*desk1, click(QStringLiteral("cmdcash05")));
        // the desk offers the receipt; it goes to the default printer, which the test's
        // machine lacks: the clerk cancels the question what to do instead
        SEES(*desk1, "message", "Print the receipt of this sale?");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "message", "No printer is set up on this computer");
        DO(*desk1, key(QStringLiteral("Escape")));
        // after the demo's receipt 12.00 of the desk, and under a later receipt number
        SEES(*desk1, "text d_lasttransaction", "GBP 2.20");
        STORED(QStringLiteral("SELECT transact, jstate, jptype1, jpamount1 FROM s_jhead WHERE transact = '10' ORDER BY journalpno"),
               "10 2 CASH 12.00|10 2 CASH 2.20");
        STORED(QStringLiteral("SELECT article, amount FROM s_journal WHERE jposno = '001' AND jtype = ' ' AND article = 'COFFEE'"),
               "COFFEE 2.20");
        SEES(*desk1, "text cmdAdd", "Save");
        SEES_EXACTLY(*desk1, "text d_amount", "0.00");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text cmdEdit", "Edit");
        DO(*desk1, key(QStringLiteral("Escape")));
        // the toolbar's cash-desk button opens the desk with a sale started
        DO(*desk1, click(QStringLiteral("menu010")));
        SEES(*desk1, "form", "Cash desk @Harbour Hostel");
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text cmdEdit", "Edit");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end cash-desk sale
    // --- charge to room
    // The cash desk sells a coffee and charges it to the room of BAKER, the demo's guest in
    // the house: the search text typed and left lists the stay, the charge button prints the
    // charge note twice (on the default printer, which the test's machine lacks: a notice
    // each) and asks with the room; Enter charges. The reservation holds the agreement, is to
    // be billed and, after its re-save, has the coffee on its open bill; the desk's bill is
    // empty. Escape undoes the empty bill, a second Escape closes the form.
    void charge_to_room_by_keys()
    {
        NEEDS("sign_on");
        const xbase::value baker(QStringLiteral("00100200000005001"));
        DO(*desk1, key(QStringLiteral("Ctrl+K")));
        SEES(*desk1, "form", "Cash desk @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("cmdcash01")));
        SEES_EXACTLY(*desk1, "text d_amount", "2.20");
        DO(*desk1, click(QStringLiteral("i_resers")));
        DO(*desk1, type(QStringLiteral("bak")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_reserf", "BAKER");
        DO(*desk1, click(QStringLiteral("i_reser")));
        for (int copy = 0; copy < 2; ++copy) {
            SEES(*desk1, "message", "No printer is set up on this computer");
            DO(*desk1, key(QStringLiteral("Escape")));
        }
        SEES(*desk1, "message", "P3/BAKER");
        DO(*desk1, key(QStringLiteral("Return")));
        QVERIFY(stored_soon(QStringLiteral("SELECT billit, billtimes, pricea, article, jposno FROM s_reser_pr WHERE ident = ?"),
                            QStringLiteral("42 1.00 2.20 COFFEE 001"), {baker}));
        QVERIFY(stored_soon(QStringLiteral("SELECT jquantity, amount FROM s_journal WHERE ident = ? AND article = 'COFFEE'"),
                            QStringLiteral("1 2.20"), {baker}));
        STORED(QStringLiteral("SELECT billed FROM s_reser WHERE ident = ?"), "O", baker);
        SEES_EXACTLY(*desk1, "text d_amount", "0.00");
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text cmdEdit", "Edit");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end charge to room
    // --- desk day and journal window
    // View > Cash desk day report: the desk day opens on the workstation's desk with the
    // shift report chosen; a shift later than the desk's is typed and Enter prints: the
    // desk refuses it (its reports print once a shift is closed), Enter takes the notice,
    // Escape closes. View > Journal reports: the journal number takes the focus; Enter on
    // the current number is refused the same way; Escape closes.
    void desk_day_and_journal_window()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Cash desk day report")));
        SEES(*desk1, "form", "Cash desk day report");
        SEES(*desk1, "text i_jreportp", "S1");
        SEES(*desk1, "text d_jreportp", "Shift report");
        SEES_EXACTLY(*desk1, "state cmdjpos", "enabled");
        DO(*desk1, click(QStringLiteral("i_jdayno")));
        DO(*desk1, type_over(QStringLiteral("2099123199")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "message", "print once it is closed");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "form", "Cash desk day report");
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Journal reports and closing")));
        SEES(*desk1, "form", "Journal reports and closing");
        SEES(*desk1, "text i_jreport", "J1");
        SEES(*desk1, "focus", "i_journalno");
        // the closing of the current number is a form of its own, registered by the desk
        SEES_EXACTLY(*desk1, "state cmdjournal", "enabled");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "message", "current one or has no postings");
        DO(*desk1, key(QStringLiteral("Return")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end desk day and journal window
    // --- account balances and journal closing
    // View > Journal reports, Balances: the balance view of the house lists the demo's
    // balance account "CASH" of the current journal number; Escape closes it, and Escape the
    // journal window.
    void balances_from_the_journal_window()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Journal reports and closing")));
        SEES(*desk1, "form", "Journal reports and closing");
        DO(*desk1, click(QStringLiteral("cmdaccstock")));
        SEES(*desk1, "form", "Account balances");
        SEES(*desk1, "cell a_accstock_grid 0 Account", "CASH");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Journal reports and closing");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end account balances and journal closing
    // --- journal browser and void
    // Cash desk > Journal: the browser of the workstation's desk opens on its last head; the
    // clerk finds the demo's cash receipt 1 of 12.00 by its receipt number (it lies before the
    // road's later receipts of the shift), voids it with the void button's key and takes the
    // question with Enter; the void receipt goes to the default printer, which the test's
    // machine lacks; the list shows the storno in red, and the store holds the voided head and
    // its negated copy.
    void journal_void_of_the_demo_receipt()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C J")));
        SEES(*desk1, "form", "Journal");
        // the desk's heads in posting order: the demo's receipt first, the desk's later
        // bookings of this road after it
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Receipt", "1");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Amount", "12.00");
        // on the last head: the way back to the first is open
        SEES_EXACTLY(*desk1, "state cmdTop", "enabled");
        DO(*desk1, click(QStringLiteral("x_amount")));
        DO(*desk1, type(QStringLiteral("1")));
        DO(*desk1, click(QStringLiteral("csearch")));
        // the receipt found is the scope's first head
        SEES_EXACTLY(*desk1, "state cmdTop", "disabled");
        DO(*desk1, key(QStringLiteral("F8")));
        SEES(*desk1, "message", "Void this receipt?");
        DO(*desk1, key(QStringLiteral("Return")));
        // the machine has no printer: the clerk takes the void receipt to the preview (the
        // question's first button) and closes it with Escape
        SEES(*desk1, "message", "No printer is set up on this computer");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text cmdPrint", "Print");
        DO(*desk1, key(QStringLiteral("Escape")));
        STORED(QStringLiteral("SELECT jstate, amount, jposno FROM s_jhead WHERE journal = ? AND ABS(amount) = 12 ORDER BY journalpno"),
               "9 12.00 001|3 -12.00 001", xbase::value(QStringLiteral("01")));
        // the list, read again after the void, shows the storno below the receipt
        drive_answer storno;
        for (int tries = 0; tries < 50 && !(storno && storno.text.toInt() > 0); ++tries) {
            QTest::qWait(100);
            storno = desk1->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Amount"), QStringLiteral("-12.00"));
        }
        QVERIFY2(storno && storno.text.toInt() > 0, qPrintable(storno.text + u'\n' + desk1->report()));
        STORED(QStringLiteral("SELECT jstate, jquantity, amount FROM s_journal WHERE jnumber = ? ORDER BY article"),
               "3 -2 -12.00|3 -1 -12.00", xbase::value(xbase::decimal(-1)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end journal browser and void
    // --- money count
    // Cash desk > Money count: the sheet of the front desk in code order; the clerk types the
    // pieces into the grid (2 one pound coins, 3 two pound coins), the amounts and the total
    // follow; Ctrl+S books the count as "20" on desk 001, one line per counted position, and
    // prints the count sheet on the workstation's printer (the demo machine has none, which
    // the desk says before it goes on); the form closes.
    void money_count_booked()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Money count")));
        SEES(*desk1, "form", "Money count @Harbour Hostel");
        SEES(*desk1, "focus", "i_cashgrid");
        SEES_EXACTLY(*desk1, "cell i_cashgrid 0 Description", "1 penny");
        DO(*desk1, click_cell(QStringLiteral("i_cashgrid"), 6, QStringLiteral("Pieces")));
        DO(*desk1, type(QStringLiteral("2")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "cell i_cashgrid 6 Amount", "2.00");
        DO(*desk1, click_cell(QStringLiteral("i_cashgrid"), 7, QStringLiteral("Pieces")));
        DO(*desk1, type(QStringLiteral("3")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "cell i_cashgrid 7 Amount", "6.00");
        SEES_EXACTLY(*desk1, "text d_total", "8.00");
        SEES_EXACTLY(*desk1, "text d_currency", "GBP");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        // the preview the desk chose at the first missing printer takes the sheet (asked once a run)
        SEES(*desk1, "windows", "(output) *");
        DO(*desk1, key(QStringLiteral("Escape")));
        // the shift's opening count came first (2.00); this count is the desk's second
        STORED(QStringLiteral("SELECT transact, jposno, amount FROM s_jhead WHERE transact = '20' ORDER BY journalpno"),
               "20 001 2.00|20 001 8.00");
        STORED(QStringLiteral("SELECT article, jquantity, amount FROM s_journal WHERE jtype = 'C' AND amount > 0 ORDER BY journalpno, article"),
               "C100 2 2.00|C100 2 2.00|C200 3 6.00");
        done();
    }
    // --- end money count
    // --- movements between desks
    // Cash desk > Money and goods movements: the clerk moves 25 pounds from the front desk to
    // its safe by the keyboard. The safe is the one desk the front desk gives to, so it is
    // preset; the book key asks first and Enter books; the movement sheet goes to the printer;
    // the last booking shows both receipts, and the two heads are stored, the amount out of
    // the front desk and into the safe.
    void money_moved_to_the_safe()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C M")));
        SEES(*desk1, "form", "Money and goods movements");
        SEES(*desk1, "focus", "i_transact");
        DO(*desk1, type(QStringLiteral("15")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text d_transact", "Money moved");
        SEES_EXACTLY(*desk1, "text i_posc", "009");
        SEES_EXACTLY(*desk1, "text d_posc", "Safe");
        SEES(*desk1, "focus", "i_amount");
        DO(*desk1, type_over(QStringLiteral("25")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "message", "Book this movement");
        DO(*desk1, key(QStringLiteral("Return")));
        // booked, then the sheet goes to the default printer, which the test's machine lacks
        // the preview the desk chose at the first missing printer takes the sheet (asked once a run)
        SEES(*desk1, "windows", "(output) *");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text d_lastposd", "001/");
        SEES(*desk1, "text d_lastposc", "009/");
        SEES_EXACTLY(*desk1, "text d_lastamount", "25.00 GBP");
        STORED(QStringLiteral("SELECT jposno, amount, currency FROM s_jhead WHERE transact = ? ORDER BY journalpno"),
               "001 -25.00 GBP|009 25.00 GBP", xbase::value(QStringLiteral("15")));
        STORED(QStringLiteral("SELECT jposno, jtype, amount FROM s_journal WHERE jtype = ? ORDER BY journalpno"),
               "001 M -25.00|009 M 25.00", xbase::value(QStringLiteral("M")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The movement's count button: the front desk's count opens over the movement; two one
    // pound coins counted and the count closed by Escape, the movement takes the counted
    // total as its amount in the house's currency; Escape leaves it unbooked.
    void movement_amount_from_a_count()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C M")));
        SEES(*desk1, "form", "Money and goods movements");
        DO(*desk1, type(QStringLiteral("15")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text d_transact", "Money moved");
        DO(*desk1, click(QStringLiteral("cmdcount")));
        SEES(*desk1, "form", "Money count @Harbour Hostel");
        DO(*desk1, click_cell(QStringLiteral("i_cashgrid"), 6, QStringLiteral("Pieces")));
        DO(*desk1, type(QStringLiteral("2")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "text d_total", "2.00");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Money and goods movements");
        SEES(*desk1, "text i_amount", "2.00");
        SEES(*desk1, "text i_currency", "GBP");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end movements between desks
    // --- shift form (its end)
    void shift_ended()
    {
        NEEDS("shift_opened_and_counted");
        DO(*desk1, key(QStringLiteral("Alt+C S")));
        SEES(*desk1, "form", "Shift opening and end of shift @Harbour Hostel");
        SEES(*desk1, "text cEdit", "End of shift");
        DO(*desk1, key(QStringLiteral("F2")));
        SEES(*desk1, "text cEdit", "Back");
        QVERIFY2(shift_count_and_balance(*desk1), qPrintable(desk1->report()));
        QVERIFY(stored_soon(QStringLiteral("SELECT transact, jblockno FROM s_jhead WHERE jposno = ? AND transact = '25'"),
                            QStringLiteral("25 90000001"), {xbase::value(QStringLiteral("001"))}));
        // the preview the desk chose at the first missing printer takes the sheet (asked once a run)
        SEES(*desk1, "windows", "(output) *");
        DO(*desk1, key(QStringLiteral("Escape")));
        STORED(QStringLiteral("SELECT SUBSTR(anumber, 12, 1) FROM c_number WHERE field = ?"), "C",
               xbase::value(xbase::padr(QStringLiteral("pos-001"), 10)));
        done();
    }
    // --- end shift form
    // --- guest-ledger cut-off
    // Cash desk > Guest ledger cut-off: the demo's ledger is closed up to 31 December. The
    // clerk types the first arrival's night as the new date (the input has the focus), runs
    // the update step, which saves every reservation with a night in the period again, then
    // the cut-off step, and stores the date on the question with Enter; both steps are closed
    // afterwards and the counter row holds the new date.
    void guest_ledger_cut_off()
    {
        NEEDS("sign_on");
        const QStringList period = demo->rows(
            QStringLiteral("SELECT COUNT(DISTINCT ident) FROM s_reser_d WHERE org = '001' AND firm = '002' AND regdate > ? AND regdate <= ?"),
            {xbase::value(xbase::date::from_ymd(2026, 12, 31)), xbase::value(on(0))});
        QVERIFY(!period.isEmpty() && period.first().toInt() > 0);
        const QString progress = period.first() + u'/' + period.first();
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Guest ledger cut-off")));
        SEES(*desk1, "form", "Guest-ledger cut-off");
        SEES(*desk1, "text i_cutoffold", "12/31");
        SEES(*desk1, "focus", "i_cutoffnew");
        DO(*desk1, type(shown(0)));
        DO(*desk1, click(QStringLiteral("cmdcutupd")));
        SEES_EXACTLY(*desk1, "text i_cutoffupd", progress);
        SEES_EXACTLY(*desk1, "state cmdcutex", "enabled");
        DO(*desk1, click(QStringLiteral("cmdcutex")));
        SEES(*desk1, "message", "Store the new cut-off date?");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "text i_cutoffex", progress);
        SEES_EXACTLY(*desk1, "state cmdcutex", "disabled");
        SEES_EXACTLY(*desk1, "state cmdcutupd", "disabled");
        STORED(QStringLiteral("SELECT anumber FROM c_number WHERE field = 'gledger'"), night(0));
        // the first night's lines went into booked bills, balanced by the guest-ledger article;
        // no open bill keeps a line up to the date
        const QStringList ledger = demo->rows(QStringLiteral("SELECT COUNT(*) FROM s_journal WHERE article = 'LEDGER' AND jstate = '2'"), {});
        QVERIFY2(!ledger.isEmpty() && ledger.first().toInt() > 0, qPrintable(ledger.join(u'|')));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_journal WHERE jstate = ' ' AND jtype = ' ' AND jben_date <= ?"), "0", xbase::value(on(0)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }

    // View > Invoice statements: the clerk adds a statement (the number takes the focus and
    // is left empty), types its description and reservation number 1, adds that
    // reservation's booked bills (the cut-off's bill among them) and saves by key; the
    // statement is stored under the demo's first number with the bills in its list.
    void statement_of_the_booked_bills()
    {
        NEEDS("guest_ledger_cut_off");
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Invoice statements")));
        SEES(*desk1, "form", "Invoice statements");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "text cmdAdd", "Save");
        SEES(*desk1, "focus", "i_statno");
        DO(*desk1, click(QStringLiteral("i_descript")));
        DO(*desk1, type(QStringLiteral("January stays")));
        DO(*desk1, click(QStringLiteral("i_reg")));
        DO(*desk1, type(QStringLiteral("1")));
        DO(*desk1, click(QStringLiteral("i_cmdadd2")));
        SEES_EXACTLY(*desk1, "cell i_grid 0 Desk", "001");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT statno, descript FROM r_invoice"), "1 January stays");
        const QStringList list = demo->rows(QStringLiteral("SELECT statlist FROM r_invoice"), {});
        QVERIFY2(!list.isEmpty() && !list.first().trimmed().isEmpty(), qPrintable(list.join(u'|')));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end guest-ledger cut-off

    // --- link to the outside cash program
    // The supervisor, on a third desk, puts the installation's default house (Main house) in
    // the full link to the cash program (Data > Houses, its accounts page: the link mode is an
    // administrator's input). A desk reads that mode when it starts, so the desk is started
    // again, and its Data menu now offers the link form: the list shows the demo's cash point
    // 01; the supervisor adds cash point 02 of Main house by keys and mouse (the cash number
    // takes the focus; the match-code prefix typed in lower case is kept in upper case) and
    // saves by key; a second 01 is refused as a used key. The house then goes back to its own
    // cash desk, which the menus of the other roads follow.
    void link_to_the_cash_program()
    {
        NEEDS("sign_on");
        const xbase::value house_org(QStringLiteral("001")), house_firm(QStringLiteral("001"));
        auto desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        QVERIFY(desk3->running());
        DO(*desk3, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        set_link_mode(*desk3, QStringLiteral("Down"), QStringLiteral("1"));
        if (QTest::currentTestFailed())
            return;
        STORED(QStringLiteral("SELECT nelvpos_st FROM s_firm WHERE org = ? AND firm = ?"), "1", house_org, house_firm);
        QVERIFY2(desk3->exit_through_menu(), qPrintable(desk3->report()));

        desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        DO(*desk3, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        DO(*desk3, key(QStringLiteral("Alt+D")));
        DO(*desk3, choose(QStringLiteral("Link to the outside cash program")));
        SEES(*desk3, "form", "Link to the outside cash program");
        SEES_EXACTLY(*desk3, "rows NelvGrid1", "1");
        SEES_EXACTLY(*desk3, "cell NelvGrid1 0 Cash no.", "01");
        DO(*desk3, click(QStringLiteral("cmdAdd")));
        SEES(*desk3, "focus", "i_posno");
        DO(*desk3, type(QStringLiteral("02")));
        for (const char* input : {"i_org", "i_firm"}) {  // the first organisation, its first house
            DO(*desk3, click(QLatin1String(input)));
            DO(*desk3, key(QStringLiteral("Down")));
            DO(*desk3, key(QStringLiteral("Return")));
            SEES_EXACTLY(*desk3, QStringLiteral("text %1").arg(QLatin1String(input)), "001");
        }
        DO(*desk3, click(QStringLiteral("i_matchpre")));
        DO(*desk3, type(QStringLiteral("bar-")));
        DO(*desk3, key(QStringLiteral("Tab")));
        DO(*desk3, key(QStringLiteral("Ctrl+S")));
        SEES(*desk3, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT posno, org, firm, matchpre FROM s_pos ORDER BY posno"), "01 001 002 W-|02 001 001 BAR-");
        // the same cash number again: refused, nothing stored twice; Undo drops the row
        DO(*desk3, click(QStringLiteral("cmdAdd")));
        SEES(*desk3, "focus", "i_posno");
        DO(*desk3, type(QStringLiteral("01")));
        DO(*desk3, key(QStringLiteral("Tab")));
        DO(*desk3, key(QStringLiteral("Ctrl+S")));
        SEES(*desk3, "form", "Please check");
        SEES(*desk3, "text errorm", "This key exists already. Please enter another one.");
        DO(*desk3, key(QStringLiteral("Return")));
        SEES(*desk3, "form", "Link to the outside cash program");
        SEES(*desk3, "text cmdAdd", "Save");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_pos"), "2");
        DO(*desk3, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk3->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk3, click(QStringLiteral("command1")));  // the typed row goes
        SEES(*desk3, "text cmdAdd", "Add");
        DO(*desk3, key(QStringLiteral("Escape")));

        set_link_mode(*desk3, QStringLiteral("Up"), QStringLiteral("0"));
        if (QTest::currentTestFailed())
            return;
        STORED(QStringLiteral("SELECT nelvpos_st FROM s_firm WHERE org = ? AND firm = ?"), "0", house_org, house_firm);
        QVERIFY2(desk3->exit_through_menu(), qPrintable(desk3->report()));
        done();
    }
    // --- end link to the outside cash program

    // --- desk walk, second round
    // The booking the first desk made carries its type's colours (the demo house colours by
    // type): the plan and the lists paint it orange, apart from the pale green room bands,
    // its name in black.
    void walk_new_booking_in_its_type_colours()
    {
        NEEDS("saved_by_key");
        STORED(QStringLiteral("SELECT color, bgcolor, fgcolor FROM s_reser WHERE %1").arg(where_booking()), "99 7913215 0");
        done();
    }

    // A departure typed more than 999 nights after the arrival is refused with the nights'
    // range, where the stay was stored as none; the clerk undoes and nothing changed.
    void walk_departure_past_999_nights_refused()
    {
        NEEDS("sign_on");
        const QString miller = QStringLiteral("00100200000001001");
        const QString before = demo->rows(QStringLiteral("SELECT nights, departure FROM s_reser_p WHERE ident = ?"),
                                          {xbase::value(miller)})
                                   .join(u'|');
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("MILLER")));
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, send(QStringLiteral("tab Stay")));
        DO(*desk1, click(QStringLiteral("i_departure")));
        DO(*desk1, type_over(shown(1500)));
        DO(*desk1, key(QStringLiteral("Tab")));
        // the error list beside the form, the focus left in the box
        SEES(*desk1, "windows", "Please check");
        SEES(*desk1, "text errorm", "999 nights");
        SEES(*desk1, "focus", "i_departure");
        DO(*desk1, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk1->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk1, click(QStringLiteral("command1")));  // the changes go
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT nights, departure FROM s_reser_p WHERE ident = ?"), before, xbase::value(miller));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }

    // The day view opens on its seven nights; its page "Housekeeping" moves it to today's
    // board of one night, where the marks wait for rooms and say so. Seven nights chosen
    // again, the marks are off and say why; with every room selected on today's one night
    // they are on and show their own hint.
    void walk_board_marks_say_why()
    {
        NEEDS("sign_on");
        const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        DO(*desk1, key(QStringLiteral("F6")));
        SEES(*desk1, "form", "Day view");
        SEES_EXACTLY(*desk1, "text i_nights", "7");
        DO(*desk1, send(QStringLiteral("tab Housekeeping")));
        SEES(*desk1, "columns roomgrid", "Room");
        SEES_EXACTLY(*desk1, "text i_arrival", today);
        SEES_EXACTLY(*desk1, "text i_nights", "1");
        SEES(*desk1, "state cmdClean", "disabled");
        SEES(*desk1, "tip cmdClean", "Select the rooms");
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("7")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Housekeeping")));
        SEES(*desk1, "tip cmdClean", "Marks are made on today's board of one night");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(today));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Housekeeping")));
        SEES(*desk1, "tip cmdClean", "Select the rooms");
        DO(*desk1, click_cell(QStringLiteral("roomgrid"), 0, QStringLiteral("Room")));
        DO(*desk1, key(QStringLiteral("a")));
        SEES(*desk1, "state cmdClean", "enabled");
        QVERIFY2(!desk1->send(QStringLiteral("tip cmdClean")).text.contains(QLatin1String("Marks are made")), qPrintable(desk1->report()));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end desk walk, second round
    // --- accounting transactions
    // Cash desk > Accounting transactions: the type list has the focus; the clerk takes
    // "Cash received" by the keyboard (account 2 comes as the cash account), types the
    // revenue account's code into account 1 (its VAT code comes with it), types the amount and
    // books with the book button, taking its question with Enter; the journal holds the
    // revenue line with its tax and the cash line, and the form shows the booking it made.
    void accounting_transaction_booked()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Accounting transactions")));
        SEES(*desk1, "form", "Accounting transactions");
        SEES(*desk1, "focus", "i_atransact");
        DO(*desk1, key(QStringLiteral("Down")));
        SEES(*desk1, "text d_atransact", "Cash received");
        SEES(*desk1, "text i_account2", "1000 - Cash in hand");
        DO(*desk1, click(QStringLiteral("i_account1")));
        DO(*desk1, type(QStringLiteral("8400")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text i_account1", "8400 - Revenue");
        SEES_EXACTLY(*desk1, "text i_vat", "1");
        DO(*desk1, click(QStringLiteral("i_amount")));
        DO(*desk1, type(QStringLiteral("24")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("cmdPrint")));
        SEES(*desk1, "message", "Book this transaction?");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT account_j, amount, vat, etaxa FROM s_journal WHERE account_c = '1000    ' OR account_c = '8400    ' "
                              "ORDER BY pkey"),
               "8400 24.00 1 4.00|1000 24.00  0.00");
        SEES(*desk1, "text d_last", "24.00 GBP");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The demo's booking pattern "Coffee machine": the clerk types the beginning of its name
    // into the pattern list and takes it with Enter; the type, the accounts, the amount and
    // the text come as saved, and the clerk books it. Then the type "Credit paid" shows the
    // receivables: the demo reservation owing 45.00 (its invoice day month first, as the desk
    // writes dates), taken into the header by a click on its open amount.
    void accounting_pattern_and_receivables()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Accounting transactions")));
        SEES(*desk1, "form", "Accounting transactions");
        DO(*desk1, click(QStringLiteral("i_pattern")));
        DO(*desk1, type(QStringLiteral("Coffee")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text d_atransact", "Cash received");
        SEES(*desk1, "text i_account1", "8400 - Revenue");
        SEES_EXACTLY(*desk1, "text i_amount", "3.50");
        SEES(*desk1, "text i_jbtext", "Coffee machine");
        DO(*desk1, click(QStringLiteral("cmdPrint")));
        SEES(*desk1, "message", "Book this transaction?");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT account_j, amount FROM s_journal WHERE amount = 3.50 ORDER BY pkey"),
               "8400 3.50|1000 3.50");
        SEES_EXACTLY(*desk1, "text d_lastamount", "3.50 GBP");
        SEES_EXACTLY(*desk1, "text i_pattern", "");
        DO(*desk1, click(QStringLiteral("i_atransact")));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, type(QStringLiteral("5")));   // the first type of code 5...
        SEES(*desk1, "text d_atransact", "Credit paid");
        SEES_EXACTLY(*desk1, "cell s_acc_grid2 0 Reservation", "5");
        SEES_EXACTLY(*desk1, "cell s_acc_grid2 0 Value", "45.00");
        // its day as the desk writes dates, month first
        const QString day = desk1->cell(QStringLiteral("s_acc_grid2"), 0, QStringLiteral("6")).text.trimmed();
        QVERIFY2(QDate::fromString(day, QStringLiteral("MM/dd/yyyy")).isValid(), qPrintable(day + u'\n' + desk1->report()));
        DO(*desk1, click_cell(QStringLiteral("s_acc_grid2"), 0, QStringLiteral("Value")));
        SEES_EXACTLY(*desk1, "text i_amount", "45.00");
        SEES_EXACTLY(*desk1, "text d_reg_a", "45.00 GBP");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- suppliers and payment orders
    // The clerk takes the demo's "Supplier invoice" type, opens the supplier master from the
    // supplier button beside the supplier input, adds a supplier (its number drawn from the
    // counter at the save) and pastes it back; the booking with auto-payment writes the
    // supplier's payment order, which the payment-order list shows, open.
    void supplier_invoice_with_payment_order()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Accounting transactions")));
        SEES(*desk1, "form", "Accounting transactions");
        DO(*desk1, type(QStringLiteral("6")));   // the first type of code 6...
        SEES(*desk1, "text d_atransact", "Supplier invoice");
        SEES(*desk1, "text i_account2", "1600 - Suppliers");
        DO(*desk1, click(QStringLiteral("i_button_g2")));
        SEES(*desk1, "form", "Suppliers");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_name1");
        DO(*desk1, type(QStringLiteral("North Sea Bakery")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT TRIM(suppli), match1 FROM s_suppli WHERE name1 = 'North Sea Bakery'"), "1001 NORTH SEA BAKERY");
        DO(*desk1, click(QStringLiteral("cmd1")));
        SEES(*desk1, "form", "Accounting transactions");
        SEES(*desk1, "text i_suppli", "1001");
        SEES(*desk1, "text i_jbtext", "North Sea Bakery");
        DO(*desk1, click(QStringLiteral("i_amount")));
        DO(*desk1, type(QStringLiteral("120")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_autopay")));
        DO(*desk1, type(QStringLiteral("Y")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("cmdPrint")));
        SEES(*desk1, "message", "Book this transaction?");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text d_last", "120.00 GBP");
        STORED(QStringLiteral("SELECT TRIM(suppli), amount, accountn, TRIM(jrefno) FROM s_dta"), "1001 120.00 North Sea Bakery ");
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Supplier payment orders")));
        SEES(*desk1, "form", "Payment orders");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Account holder", "North Sea Bakery");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Ref.", "");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end accounting transactions
    // --- allotments
    // Reservations > Allotments: the clerk adds an allotment for the demo's first guest by
    // the keyboard (number, holder, the demo's allotment type "33", two nights from day 60,
    // a sub-quota named on its page) and saves with the key; the two nights are held as
    // placeholder rows at once, so every availability count sees them.
    void allotment_added()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Allotments")));
        SEES(*desk1, "form", "Allotments");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, send(QStringLiteral("tab Allotment")));
        DO(*desk1, click(QStringLiteral("i_reg")));
        DO(*desk1, type(QStringLiteral("TOUR2")));
        DO(*desk1, click(QStringLiteral("i_guest_r")));
        DO(*desk1, type(QStringLiteral("1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_regcode")));
        DO(*desk1, type(QStringLiteral("33")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type(shown(60)));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("2")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_departure", shown(62));
        DO(*desk1, send(QStringLiteral("tab Sub-quotas")));
        DO(*desk1, click(QStringLiteral("i_qnam_0")));
        DO(*desk1, type(QStringLiteral("Beds")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_reser_d WHERE reg = ? AND position = 1 AND quota = '0'"), "2",
               xbase::value(xbase::padr(QStringLiteral("TOUR2"), 10)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Data > Units: the clerk adds a unit by the keyboard (its identifier takes the focus)
    // and saves with the key.
    void unit_added()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Units")));
        SEES(*desk1, "form", "Units");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_unitid");
        DO(*desk1, type(QStringLiteral("FLAT1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, type(QStringLiteral("Garden flat")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT name1 FROM s_unit WHERE unitid = ?"), "Garden flat",
               xbase::value(xbase::padr(QStringLiteral("FLAT1"), 10)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The unit's rooms page: both room lists headed as the room list is.
    void unit_room_lists_headed()
    {
        NEEDS("unit_added");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Units")));
        SEES(*desk1, "form", "Units");
        DO(*desk1, send(QStringLiteral("tab Rooms")));
        for (const char* list : {"s_quota_mover/lstLeft", "s_quota_mover/lstRight"})
            for (const char* column : {"0 Room", "1 Beds", "2 Type", "6 Description"})
                SEES(*desk1, QStringLiteral("columns %1").arg(QLatin1String(list)), QLatin1String(column));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Reservations > Allotments: the clerk copies the road's allotment with the bar's copy
    // button, gives the copy a number of its own and saves it by key; the copy holds its two
    // nights as placeholder rows beside the original's.
    void allotment_copied()
    {
        NEEDS("allotment_added");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Allotments")));
        SEES(*desk1, "form", "Allotments");
        DO(*desk1, click(QStringLiteral("cmdEnd")));
        DO(*desk1, send(QStringLiteral("tab Allotment")));
        SEES(*desk1, "text i_reg", "TOUR2");
        DO(*desk1, click(QStringLiteral("cmdCopy")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, send(QStringLiteral("tab Allotment")));
        DO(*desk1, click(QStringLiteral("i_reg")));
        DO(*desk1, type_over(QStringLiteral("TOUR3")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_reser_d WHERE reg = ? AND position = 1 AND quota = '0'"), "2",
               xbase::value(xbase::padr(QStringLiteral("TOUR3"), 10)));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_reser_d WHERE reg = ? AND position = 1 AND quota = '0'"), "2",
               xbase::value(xbase::padr(QStringLiteral("TOUR2"), 10)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Reservations > Allotments: on the copy's head page the clerk types the colour code "01"
    // of the list "color", sees its name beside it, and saves by key: the code's colours are
    // the allotment's. On the days page the sub-quota "Beds" is a button of its own, chosen.
    void allotment_colour_code_chosen()
    {
        NEEDS("allotment_copied");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Allotments")));
        SEES(*desk1, "form", "Allotments");
        DO(*desk1, click(QStringLiteral("cmdEnd")));
        DO(*desk1, send(QStringLiteral("tab Allotment")));
        SEES(*desk1, "text i_reg", "TOUR3");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("i_color")));
        DO(*desk1, type(QStringLiteral("01")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text d_color", "Navy on light yellow");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT color FROM s_quota WHERE reg = ?"), "1", xbase::value(xbase::padr(QStringLiteral("TOUR3"), 10)));
        STORED(QStringLiteral("SELECT fgcolor FROM s_quota WHERE reg = ?"), "8388608",
               xbase::value(xbase::padr(QStringLiteral("TOUR3"), 10)));
        DO(*desk1, send(QStringLiteral("tab Days")));
        SEES(*desk1, "text Option1", "Beds");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Data > Units: while editing the road's unit the clerk presses its template button; the
    // template form starts a new template (the unit has no rooms yet) with the focus on its
    // name, saves it by key and pastes it into the unit's box with its paste button; the unit
    // is saved by key with its template.
    void unit_template_made_and_pasted()
    {
        NEEDS("unit_added");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Units")));
        SEES(*desk1, "form", "Units");
        DO(*desk1, send(QStringLiteral("tab Unit")));
        SEES(*desk1, "text i_unitid", "FLAT1");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        DO(*desk1, click(QStringLiteral("cmdMroom")));
        SEES(*desk1, "form", "Room-assignment templates");
        SEES(*desk1, "focus", "i_descript");
        DO(*desk1, type(QStringLiteral("Garden group")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_roompa WHERE descript = ?"), "1",
               xbase::value(xbase::padr(QStringLiteral("Garden group"), 30)));
        DO(*desk1, click(QStringLiteral("cmd1")));
        SEES(*desk1, "form", "Units");
        SEES(*desk1, "text i_template", "Garden group");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT template FROM s_unit WHERE unitid = ?"), "Garden group",
               xbase::value(xbase::padr(QStringLiteral("FLAT1"), 10)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end allotments
    // --- due dates
    // View > Reminder list: the demo house's due dates that have come, its own first (no
    // reservation), then MILLER's call; the clerk ticks the call done, which is stored at once,
    // and Escape closes the list; a second desk sees it done in the due-dates editor. Data > Marked days shows the harbour fair, with the rule of
    // overlapping periods under the list.
    void due_dates_and_marked_days()
    {
        NEEDS("sign_on");
        // the day report of an earlier step has its own Alt+V (Preview): closed first
        if (desk1->wait_for(QStringLiteral("form"), QStringLiteral("Cash desk day report"), 500))
            DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Reminder list")));
        SEES(*desk1, "form", "Due dates");
        SEES(*desk1, "cell grid 0 Info", "Check the fire extinguishers");
        SEES(*desk1, "cell grid 1 Reservation", "MILLER/1");
        DO(*desk1, click_cell(QStringLiteral("grid"), 1, QStringLiteral("Due")));
        DO(*desk1, click(QStringLiteral("x_closed")));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_dates WHERE closed = TRUE AND terminfo LIKE 'Call MILLER%'"), "1");
        DO(*desk1, key(QStringLiteral("Escape")));
        // a second desk finds the call done under Reservations > Reminders, reached by its keys
        auto desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        QVERIFY(desk3->running());
        DO(*desk3, sign_on(QLatin1String(demo_installation::user), QLatin1String(demo_installation::password)));
        DO(*desk3, key(QStringLiteral("Alt+R E")));
        SEES(*desk3, "form", "Due dates of the house");
        SEES(*desk3, "cell NelvGrid1 1 Info", "Call MILLER about the late arrival");
        SEES_EXACTLY(*desk3, "cell NelvGrid1 1 Done", "Y");
        DO(*desk3, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Marked days")));
        SEES(*desk1, "form", "Marked days");
        SEES(*desk1, "cell NelvGrid1 0 Text", "Harbour fair");
        SEES(*desk1, "text d_help", "the later one counts from its first day");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end due dates

    // --- code-list editors
    // Data > Board types on the supervisor's desk: the demo's BB gets its first meal slot
    // served to all persons with the component BRK, typed on the meals page and saved by key;
    // a booking made afterwards on that desk (no guest yet, one person in D1) has board rows
    // of BB whose first slot is BRK for its one person.
    void board_type_edited_and_booked()
    {
        NEEDS("sign_on");
        auto desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        QVERIFY(desk3->running());
        DO(*desk3, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        DO(*desk3, key(QStringLiteral("Alt+D")));
        DO(*desk3, choose(QStringLiteral("Board types")));
        SEES(*desk3, "form", "Board types");
        SEES_EXACTLY(*desk3, "cell NelvGrid1 0 Board", "BB");
        DO(*desk3, click(QStringLiteral("cmdEdit")));
        SEES(*desk3, "text cmdAdd", "Save");
        DO(*desk3, click(QStringLiteral("i_boardd1")));
        DO(*desk3, type(QStringLiteral("1")));
        DO(*desk3, click(QStringLiteral("i_type11")));
        DO(*desk3, type(QStringLiteral("BRK")));
        DO(*desk3, key(QStringLiteral("Tab")));
        DO(*desk3, key(QStringLiteral("Ctrl+S")));
        SEES(*desk3, "text cmdAdd", "Add");
        const xbase::value list(xbase::padr(QStringLiteral("boardtype"), 10)), code(xbase::padr(QStringLiteral("BB"), 15));
        STORED(QStringLiteral("SELECT SUBSTR(control, 1, 1), SUBSTR(control, 7, 3), SUBSTR(control, 97, 6) FROM c_code "
                              "WHERE field = ? AND code = ?"),
               "1 BRK BREAKF", list, code);
        DO(*desk3, key(QStringLiteral("Escape")));

        DO(*desk3, key(QStringLiteral("Alt+R N")));
        SEES(*desk3, "form", "Reservations");
        QVERIFY2(add_without_guest(*desk3), qPrintable(desk3->report()));
        DO(*desk3, click(QStringLiteral("i_arrival")));
        DO(*desk3, type(shown(20)));
        DO(*desk3, click(QStringLiteral("i_nights")));
        DO(*desk3, type_over(QStringLiteral("2")));
        DO(*desk3, click(QStringLiteral("i_number")));
        DO(*desk3, type_over(QStringLiteral("1")));
        DO(*desk3, key(QStringLiteral("Tab")));
        DO(*desk3, send(QStringLiteral("tab Rooms and beds")));
        SEES(*desk3, "cell i_roomgrid 0 Room", "D1");
        DO(*desk3, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("Room"), true));
        SEES_EXACTLY(*desk3, "text d_bedsbooked", "1");
        DO(*desk3, key(QStringLiteral("Ctrl+S")));
        SEES(*desk3, "text cmdAdd", "Add");
        const QStringList made =
            demo->rows(QStringLiteral("SELECT ident FROM s_reser WHERE ident NOT LIKE '001002000000%' ORDER BY wdate DESC"));
        QVERIFY(!made.isEmpty());
        // the days on which the stay has its first meal slot serve BRK to its one person
        const QStringList served = demo->rows(
            QStringLiteral("SELECT regdate FROM s_reser_bo WHERE ident = ? AND position = '0001' AND boardtype = 'BB' AND "
                           "type1 = 'BRK' AND quantity1 = 1"),
            {xbase::value(made[0])});
        QVERIFY2(!served.isEmpty(), qPrintable(demo->rows(QStringLiteral("SELECT regdate, boardtype, type1, quantity1 FROM s_reser_bo "
                                                                         "WHERE ident = ?"),
                                                          {xbase::value(made[0])})
                                                   .join(u'|')));
        DO(*desk3, key(QStringLiteral("Escape")));
        QVERIFY2(desk3->exit_through_menu(), qPrintable(desk3->report()));
        done();
    }

    // The supervisor's cash desk, a sale started: a right click on the water button opens the
    // cash-button editor on its entry; the quantity 3 typed on its second page is saved by key
    // and Escape closes the editor; the empty sale is undone and the desk closed. The desk
    // opened again sells water with the button at that quantity and pays cash: the receipt's
    // water line is of 3.
    void cash_button_edited_from_the_desk()
    {
        NEEDS("sign_on");
        auto desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        QVERIFY(desk3->running());
        DO(*desk3, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        DO(*desk3, key(QStringLiteral("Ctrl+K")));
        SEES(*desk3, "form", "Cash desk");
        DO(*desk3, click(QStringLiteral("cmdEdit")));  // a sale shows the buttons
        SEES(*desk3, "text cmdAdd", "Save");
        DO(*desk3, send(QStringLiteral("rclick cmdcash02")));
        SEES(*desk3, "form", "Cash buttons");
        DO(*desk3, click(QStringLiteral("cmdEdit")));
        SEES(*desk3, "text cmdAdd", "Save");
        SEES_EXACTLY(*desk3, "text i_cmdcash", "02");
        DO(*desk3, send(QStringLiteral("tab Function and look")));
        DO(*desk3, click(QStringLiteral("i_quantity")));
        DO(*desk3, type_over(QStringLiteral("3")));
        DO(*desk3, key(QStringLiteral("Tab")));
        DO(*desk3, key(QStringLiteral("Ctrl+S")));
        SEES(*desk3, "text cmdAdd", "Add");
        const xbase::value list(xbase::padr(QStringLiteral("cmdcash"), 10)), code(xbase::padr(QStringLiteral("02"), 15));
        STORED(QStringLiteral("SELECT SUBSTR(control, 91, 4) FROM c_code WHERE field = ? AND code = ?"), "3", list, code);
        DO(*desk3, key(QStringLiteral("Escape")));
        SEES(*desk3, "form", "Cash desk");
        DO(*desk3, key(QStringLiteral("Escape")));  // the empty sale undone
        SEES(*desk3, "text cmdEdit", "Edit");
        DO(*desk3, key(QStringLiteral("Escape")));
        DO(*desk3, key(QStringLiteral("Ctrl+K")));
        SEES(*desk3, "form", "Cash desk");
        DO(*desk3, click(QStringLiteral("cmdEdit")));
        SEES(*desk3, "text cmdAdd", "Save");
        DO(*desk3, click(QStringLiteral("cmdcash02")));
        DO(*desk3, click(QStringLiteral("cmdcash05")));
        SEES(*desk3, "message", "Print the receipt of this sale?");
        DO(*desk3, key(QStringLiteral("Escape")));  // no receipt
        SEES(*desk3, "text d_lasttransaction", "GBP 4.50");  // three waters of 1.50
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_journal WHERE article = 'WATER' AND jquantity = 3"), "1");
        DO(*desk3, key(QStringLiteral("Escape")));
        DO(*desk3, key(QStringLiteral("Escape")));
        QVERIFY2(desk3->exit_through_menu(), qPrintable(desk3->report()));
        done();
    }
    // --- end code-list editors
    // --- the money road as the stored rows tell it
    // The shift the road opened and ended on desk 001: numbered by the day it was opened
    // (the demo's history lies before it); its closing difference is the count (2.00) less
    // the computed cash, which is the opening balance (no count in the shift before) and
    // the sums of the shift's lines on the house's cash account (the opening difference, the
    // coffee, the voided demo receipt, the money moved to the safe); its record names the
    // opening's receipt as its first and its payments are the sum of its payment lines.
    void money_road_shift_figures()
    {
        NEEDS("shift_ended");
        const xbase::value desk(QStringLiteral("001")), cash(xbase::padr(QStringLiteral("1000"), 15));
        const QStringList closing = demo->rows(QStringLiteral("SELECT jdayno, journalpno, amount FROM s_jhead WHERE jposno = ? AND transact = '25'"), {desk});
        QCOMPARE(closing.size(), 1);
        const QStringList c = closing[0].split(u' ');
        QCOMPARE(c.size(), 3);
        const QString shift = c[0];
        QCOMPARE(shift.left(8), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        // no booking of the desk is numbered by a later day
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_jhead WHERE jposno = ? AND jdayno > ?"), "0", desk,
               xbase::value(shift.left(8) + QStringLiteral("99")));
        const xbase::decimal lines = xbase::val(demo->rows(QStringLiteral("SELECT SUM(eamount) FROM s_journal WHERE jposno = ? AND jdayno = ? AND account_j = ? AND journalpno < ?"),
                                                           {desk, xbase::value(shift), cash, xbase::value(xbase::val(c[1]))}).value(0));
        QVERIFY2(!lines.is_zero(), "no line of the shift on the cash account");
        QCOMPARE(xbase::val(c[2]).normalized().to_qstring(), (xbase::decimal(2) - lines).normalized().to_qstring());
        // the opening difference is among the cash lines: the same money is not counted twice
        STORED(QStringLiteral("SELECT l.account_j FROM s_journal l JOIN s_jhead h ON h.ident = l.ident AND h.jnumber = l.jnumber "
                              "WHERE h.transact = '24' AND l.jtype = 'P' AND l.jposno = ? AND l.jdayno = ?"),
               "1000", desk, xbase::value(shift));
        const QString first = demo->rows(QStringLiteral("SELECT jinvno FROM s_jhead WHERE jposno = ? AND jdayno = ? AND transact = '30'"),
                                         {desk, xbase::value(shift)}).value(0);
        const QString paid = demo->rows(QStringLiteral("SELECT SUM(eamount) FROM s_journal WHERE jposno = ? AND jdayno = ? AND jtype = 'P'"),
                                        {desk, xbase::value(shift)}).value(0);
        const QStringList eod = demo->rows(QStringLiteral("SELECT jinvnos, payall FROM s_eod WHERE jposno = ? AND jdayno = ?"),
                                           {desk, xbase::value(shift)});
        QCOMPARE(eod.size(), 1);
        QCOMPARE(eod[0].section(u' ', 0, 0), first);
        QCOMPARE(xbase::val(eod[0].section(u' ', 1, 1)).normalized().to_qstring(), xbase::val(paid).normalized().to_qstring());
        done();
    }
    // The cash desk's buttons carry their captions, and a button whose row gives none shows
    // the name of the article it sells.
    void money_road_cash_buttons_named()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Ctrl+K")));
        SEES(*desk1, "form", "Cash desk @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        SEES_EXACTLY(*desk1, "text cmdcash01", "Coffee");
        SEES_EXACTLY(*desk1, "text cmdcash05", "Pay cash");
        SEES_EXACTLY(*desk1, "text cmdcash06", "Breakfast");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text cmdEdit", "Edit");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The cash desk shows no blank buttons: those without a row are not there, on the sale
    // page and on the bill.
    void money_road_no_blank_cash_buttons()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Ctrl+K")));
        SEES(*desk1, "form", "Cash desk @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        SEES_EXACTLY(*desk1, "text cmdcash06", "Breakfast");
        SEES_EXACTLY(*desk1, "text cmdcash53", "Breakfast");
        for (const char* unset : {"cmdcash07", "cmdcash20", "cmdcash54", "cmdcash61"}) {
            const drive_answer a = desk1->text(QString::fromLatin1(unset));
            QVERIFY2(!a, qPrintable(QStringLiteral("%1 shows \"%2\"\n").arg(QLatin1String(unset), a.text) + desk1->report()));
        }
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text cmdEdit", "Edit");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end the money road
    // --- the desk's papers as a clerk reads them
    // The shift report of the shift the road closed, from the desk day report (View > Cash
    // desk day report, the shift typed, Preview): under the record's figures the balance the
    // closing booked, computed and counted cash and the surplus or shortfall. Escape closes
    // the preview, Escape the form.
    void papers_shift_report_names_the_balance()
    {
        NEEDS("shift_ended");
        const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
        const QString shift = demo->rows(QStringLiteral("SELECT jdayno FROM s_jhead WHERE jposno = ? AND transact = '25'"),
                                         {xbase::value(QStringLiteral("001"))}).value(0);
        QVERIFY(!shift.isEmpty());
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Cash desk day report")));
        SEES(*desk1, "form", "Cash desk day report");
        DO(*desk1, click(QStringLiteral("i_jdayno")));
        DO(*desk1, type_over(shift));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "paper", "Shift report");
        const QString paper = desk1->send(QStringLiteral("paper")).text;
        for (const char* line : {"Opening balance", "Cash sales", "Computed cash", "Counted cash"})
            QVERIFY2(paper.contains(QLatin1String(line)), qPrintable(paper));
        QVERIFY2(paper.contains(QLatin1String("Surplus")) || paper.contains(QLatin1String("Shortfall")), qPrintable(paper));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Cash desk day report");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // View > Journal and cash reports: the journal report with the launcher's first ranges
    // lists the day's receipts (the demo's and the road's coffee) and, on its last page (End),
    // their total; a range of journal numbers that holds nothing says so on the paper.
    void papers_journal_report_of_the_day()
    {
        NEEDS("cash_sale_by_keys");
        const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Journal and cash reports")));
        SEES(*desk1, "form", "Journal reports");
        SEES_EXACTLY(*desk1, "text i_jreportr", "01");
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "paper", "COFFEE");
        const QString paper = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(!paper.contains(QLatin1String("number 0")) && !paper.contains(QLatin1String("No journal line")), qPrintable(paper));
        // the totals on the last page
        DO(*desk1, key(QStringLiteral("End")));
        SEES(*desk1, "paper", "Payments");
        const QString last = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(last.contains(QLatin1String("\nTotal\nGBP\n")), qPrintable(last));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, click(QStringLiteral("i_journalno")));
        DO(*desk1, type_over(QStringLiteral("90")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "paper", "No journal line lies in these ranges");
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // View > Journal and cash reports, the journal by accounts: with the cash account chosen
    // the day's cash payments under "Account 1000" and not the coffee's sale; the journal with
    // a filter: the payments alone, the filter named; a filter that is no condition is refused
    // with a message and no paper.
    void papers_journals_by_accounts_and_with_a_filter()
    {
        NEEDS("cash_sale_by_keys");
        const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Journal and cash reports")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, click(QStringLiteral("i_jreportr")));
        DO(*desk1, type_over(QStringLiteral("02")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click_row_showing(QStringLiteral("i_selitems"), QStringLiteral("1"), QStringLiteral("Cash in hand")));
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "paper", "Account 1000");
        const QString by_accounts = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(by_accounts.contains(QLatin1String("Paid CASH")) && !by_accounts.contains(QLatin1String("COFFEE")) &&
                     !by_accounts.contains(QLatin1String("No journal line")),
                 qPrintable(by_accounts));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, click(QStringLiteral("i_jreportr")));
        DO(*desk1, type_over(QStringLiteral("03")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_filter")));
        DO(*desk1, type_over(QStringLiteral("jtype = 'P'")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "paper", "Filter: jtype = 'P'");
        const QString filtered = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(filtered.contains(QLatin1String("Paid CASH")) && !filtered.contains(QLatin1String("COFFEE")), qPrintable(filtered));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, click(QStringLiteral("i_filter")));
        DO(*desk1, type_over(QStringLiteral("p_this.cmdclose.click()")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "message", "The filter cannot be used:");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The cash desk's bill of two coffees, previewed before it is paid: a receipt's wording
    // ("Bill", the thanks for a visit), without a reservation's or a stay's lines. Escape
    // closes the preview and leaves the sale unbooked.
    void papers_cash_receipt_reads_as_a_receipt()
    {
        NEEDS("sign_on");
        const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
        DO(*desk1, key(QStringLiteral("Ctrl+K")));
        SEES(*desk1, "form", "Cash desk @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("cmdcash04")));
        SEES_EXACTLY(*desk1, "text d_amount", "4.40");
        DO(*desk1, click(QStringLiteral("cmdpv")));
        SEES(*desk1, "paper", "Thank you for your visit.");
        const QString paper = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(paper.contains(QLatin1String("\nBill\n")) && paper.contains(QLatin1String("Coffee")), qPrintable(paper));
        for (const char* hotel : {"nvoice", "Reservation", "Stay", "staying"})
            QVERIFY2(!paper.contains(QLatin1String(hotel)), qPrintable(paper));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Cash desk @Harbour Hostel");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "text cmdEdit", "Edit");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The room plan's in-house list on the demo's busy week prints the private room's type
    // whole; the day view's housekeeping list of the first arrival day prints each room's beds
    // and its arrivals as figures of their own.
    void papers_lists_print_whole_names_and_figures()
    {
        NEEDS("sign_on");
        const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(shown(-1)));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown Ctrl+PgDown Ctrl+PgDown")));
        SEES(*desk1, "columns a_calendar21", "Guest / reservation");
        DO(*desk1, click(QStringLiteral("cmdpv")));
        SEES(*desk1, "paper", "Private double room");
        const QString in_house = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(in_house.contains(QLatin1String("\nRoom type\n")) && in_house.contains(QLatin1String("\nPrivate double room\n")),
                 qPrintable(in_house));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("F6")));
        SEES(*desk1, "form", "Day view");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(shown(0)));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Housekeeping")));
        SEES(*desk1, "columns roomgrid", "Room");
        DO(*desk1, click(QStringLiteral("cmdpv")));
        SEES(*desk1, "paper", "Housekeeping");
        // D1 (8 beds), where MILLER arrives that night: its beds, departures, stays and
        // arrivals each a figure of its own
        const QString paper = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(paper.contains(QRegularExpression(QStringLiteral("\nD1\n8\n\\d*\n\\d*\n\\d+\n"))), qPrintable(paper));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end the desk's papers
    // --- calendars
    // The room plan on the demo's busy week (from 01/05/2027): the free beds of the hostel
    // and its room types; the day view's reservations by day with MILLER's two beds on the 5th.
    void calendars_free_beds_and_reservations()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(QStringLiteral("01/05/2027")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Free beds")));
        SEES(*desk1, "columns a_calendar04/grid", "House / room type");
        SEES(*desk1, "row a_calendar04/grid 0 Harbour Hostel", "1");
        const drive_answer free = desk1->cell(QStringLiteral("a_calendar04/grid"), 1, QStringLiteral("01/05/2027"));
        bool number = false;
        free.text.toInt(&number);
        QVERIFY2(free && number, qPrintable(free.text + u'\n' + desk1->report()));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("F6")));
        SEES(*desk1, "form", "Day view");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(QStringLiteral("01/05/2027")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Reservations")));
        SEES(*desk1, "columns a_calendar02/grid", "Reservation");
        const drive_answer miller = desk1->row_showing(QStringLiteral("a_calendar02/grid"), QStringLiteral("0"), QStringLiteral("MILLER"));
        QVERIFY2(miller && miller.text.toInt() >= 2, qPrintable(desk1->report()));
        SEES(*desk1, QStringLiteral("cell a_calendar02/grid %1 01/05/2027").arg(miller.text), "2");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The daily prices: the clerk types 27,50 into the 6th of the 8-bed dorms' row and
    // leaves the cell; that day is stored with 27.50, the 7th keeps 25.50 in the row's
    // currency, the change is logged under DEMO, and the cell shows the stored price.
    void calendars_price_of_one_day()
    {
        NEEDS("calendars_free_beds_and_reservations");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(QStringLiteral("01/05/2027")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Daily prices")));
        const drive_answer bed = desk1->row_showing(QStringLiteral("a_calendar19/grid"), QStringLiteral("0"), QStringLiteral("BED8("));
        QVERIFY2(bed && bed.text.toInt() >= 2, qPrintable(desk1->report()));
        SEES(*desk1, QStringLiteral("cell a_calendar19/grid %1 01/06/2027").arg(bed.text), "25.50");
        DO(*desk1, click_cell(QStringLiteral("a_calendar19/grid"), bed.text.toInt(), QStringLiteral("01/06/2027")));
        DO(*desk1, type_over(QStringLiteral("27,50")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, QStringLiteral("cell a_calendar19/grid %1 01/06/2027").arg(bed.text), "27.50");
        const xbase::value bed8(QStringLiteral("BED8")), house(QStringLiteral("001")), firm(QStringLiteral("002"));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_pricelist WHERE org = ? AND firm = ? AND article = ? AND pricedate = ? AND pricea = 27.5"),
               "1", house, firm, bed8, xbase::value(xbase::date::from_ymd(2027, 1, 6)));
        STORED(QStringLiteral("SELECT pricec FROM s_pricelist WHERE org = ? AND firm = ? AND article = ? AND pricedate = ? AND pricea = 25.5"),
               "GBP", house, firm, bed8, xbase::value(xbase::date::from_ymd(2027, 1, 7)));
        STORED(QStringLiteral("SELECT user FROM s_pricelog WHERE article = ? AND pricedate = ? AND oldprice = 25.5 AND newprice = 27.5"),
               "DEMO", bed8, xbase::value(xbase::date::from_ymd(2027, 1, 6)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The room plan's year view picks the first day: a click on 15 March of the year shown
    // moves the window there, and the free beds follow from that day.
    void calendars_year_view_picks_the_day()
    {
        NEEDS("calendars_free_beds_and_reservations");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(QStringLiteral("01/05/2027")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Year")));
        SEES(*desk1, "columns a_calendar01/grid", "March");
        DO(*desk1, click_cell(QStringLiteral("a_calendar01/grid"), 14, QStringLiteral("March")));
        SEES_EXACTLY(*desk1, "text i_arrival", "03/15/2027");
        DO(*desk1, send(QStringLiteral("tab Free beds")));
        SEES(*desk1, "columns a_calendar04/grid", "03/15/2027");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The day view's meal plan and activities on the demo's week: MILLER's breakfast for two
    // on its arrival day (the 5th) under its reservation, and OKAFOR's place in the canoe tour
    // three days later counted as booked, nine of ten free.
    void calendars_meals_and_activities()
    {
        NEEDS("calendars_free_beds_and_reservations");
        DO(*desk1, key(QStringLiteral("F6")));
        SEES(*desk1, "form", "Day view");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(shown(0)));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Meals")));
        SEES(*desk1, "columns a_calendar10/grid", "Breakfast");
        const drive_answer miller = desk1->row_showing(QStringLiteral("a_calendar10/grid"), QStringLiteral("Reservation"), QStringLiteral("MILLER"));
        QVERIFY2(miller && miller.text.toInt() >= 0, qPrintable(desk1->report()));
        // its row without a meal type first, then its breakfast
        const int meal = miller.text.toInt() + 1;
        SEES_EXACTLY(*desk1, QStringLiteral("cell a_calendar10/grid %1 Type").arg(meal), "BRK");
        SEES_EXACTLY(*desk1, QStringLiteral("cell a_calendar10/grid %1 Breakfast").arg(meal), "2");
        DO(*desk1, send(QStringLiteral("tab Activities")));
        SEES(*desk1, "columns a_calendar11/grid", "Booked");
        const drive_answer canoe = desk1->row_showing(QStringLiteral("a_calendar11/grid"), QStringLiteral("Day"), shown(3));
        QVERIFY2(canoe && canoe.text.toInt() >= 0, qPrintable(desk1->report()));
        SEES(*desk1, QStringLiteral("cell a_calendar11/grid %1 Description").arg(canoe.text), "Canoe");
        SEES_EXACTLY(*desk1, QStringLiteral("cell a_calendar11/grid %1 Booked").arg(canoe.text), "1");
        SEES_EXACTLY(*desk1, QStringLiteral("cell a_calendar11/grid %1 Free").arg(canoe.text), "9");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end calendars

    // --- travellers and documents
    // MILLER's two travellers registered from the booking's card button (through the key
    // cards' scanner button where cards are in use): the main guest
    // takes the customer's name, the clerk types the document number, the second traveller
    // is filled from a passport scanned at the loopback scanner, and the save stores exactly
    // travellers 1 and 2; the scan filed the photo, the field list and the page image as
    // documents of the booking.
    void travellers_of_a_booking_with_a_scan()
    {
        NEEDS("sign_on");
        QThread scanner_thread;
        auto* sim = new devices::scanner_sim;
        sim->moveToThread(&scanner_thread);
        scanner_thread.start();
        quint16 port = 0;
        QMetaObject::invokeMethod(sim, [sim, &port] { port = sim->listen(); }, Qt::BlockingQueuedConnection);
        const auto stop = qScopeGuard([&] {
            QMetaObject::invokeMethod(sim, [sim] { delete sim; }, Qt::BlockingQueuedConnection);
            scanner_thread.quit();
            scanner_thread.wait();
        });
        QVERIFY(port > 0);
        // the demo's scanner row names the test's scanner
        QCOMPARE(demo->execute(QStringLiteral("UPDATE c_code SET control = ? WHERE field = ? AND code = ?"),
                               {xbase::value(QStringLiteral("ZEB;127.0.0.1;%1;20;N;scans;;N").arg(port)),
                                xbase::value(xbase::padr(QStringLiteral("scandoc"), 10)), xbase::value(QString(15, u' '))}),
                 1LL);
        auto desk4 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 4"));
        QVERIFY(desk4->running());
        DO(*desk4, sign_on(QLatin1String(demo_installation::user), QLatin1String(demo_installation::password)));
        DO(*desk4, key(QStringLiteral("Alt+R N")));
        SEES(*desk4, "form", "Reservations");
        const drive_answer miller = desk4->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("MILLER"));
        QVERIFY2(bool(miller), qPrintable(desk4->report()));
        DO(*desk4, click_cell(QStringLiteral("NelvGrid1"), miller.text.toInt(), QStringLiteral("Match code")));
        // the card button opens the key cards where cards are in use, and their scanner
        // button the travellers
        DO(*desk4, click(QStringLiteral("cmdcards")));
        if (desk4->wait_for(QStringLiteral("form"), QStringLiteral("Key cards"), 3000))
            DO(*desk4, click(QStringLiteral("cmd3")));
        SEES(*desk4, "form", "Travellers of reservation 1");
        SEES(*desk4, "cell grdpart 0 No", "2");
        DO(*desk4, click(QStringLiteral("i_docnum")));
        DO(*desk4, type(QStringLiteral("P1234")));
        DO(*desk4, key(QStringLiteral("Tab")));
        DO(*desk4, click_cell(QStringLiteral("grdpart"), 0, QStringLiteral("Surname")));
        SEES(*desk4, "text cmdScan", "(2)");
        DO(*desk4, click(QStringLiteral("cmdScan")));
        SEES(*desk4, "cell grdpart 0 Surname", "Berger");
        SEES(*desk4, "cell grdpart 0 Document no.", "X1234567");
        DO(*desk4, click(QStringLiteral("cmdSave")));
        QVERIFY2(!desk4->wait_for(QStringLiteral("form"), QStringLiteral("Travellers of reservation 1"), 500), "the form stays open");
        const xbase::value ident(demo->rows(QStringLiteral("SELECT ident FROM s_reser WHERE reg = ?"),
                                            {xbase::value(xbase::padl(QStringLiteral("1"), 10))}).value(0));
        STORED(QStringLiteral("SELECT no, docnum FROM s_reser_pa WHERE ident = ? ORDER BY no"), "1 P1234|2 X1234567", ident);
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_auto WHERE ident1 = ? AND identtype = 'RG'"), "3", ident);
        // The booking's documents (its button 2): the scan's three files, the photo titled by
        // the demo's title expression, the types shown by extension; the guest's name line
        // under the chooser. The clerk attaches a letter through the file dialog (its name
        // typed), which the save copies into the document folder; the list then shows its
        // type's description.
        if (desk4->wait_for(QStringLiteral("form"), QStringLiteral("Key cards"), 1000))
            DO(*desk4, click(QStringLiteral("cmdExit")));
        SEES(*desk4, "form", "Reservations");
        DO(*desk4, click(QStringLiteral("cmd2")));
        SEES(*desk4, "form", "Documents");
        SEES_EXACTLY(*desk4, "rows grdauto", "3");
        // the guest's name line (the import from the other installation may have taken its name there)
        SEES(*desk4, "text d_who", "Miller");
        const drive_answer photo = desk4->row_showing(QStringLiteral("grdauto"), QStringLiteral("Title"), QStringLiteral("Passport photo of Lena Berger"));
        QVERIFY2(bool(photo) && photo.text.toInt() >= 0, qPrintable(desk4->report()));
        SEES_EXACTLY(*desk4, QStringLiteral("cell grdauto %1 Type").arg(photo.text.toInt()), "JPG");
        QTemporaryDir letters;
        const QString letter = letters.filePath(QStringLiteral("welcome.pdf"));
        {
            QFile f(letter);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 welcome");
        }
        DO(*desk4, click(QStringLiteral("cmdAdd")));
        DO(*desk4, type(letter));
        DO(*desk4, key(QStringLiteral("Return")));
        SEES(*desk4, "text i_olename", "welcome.pdf");
        SEES(*desk4, "text i_oletype", "PD");
        DO(*desk4, click(QStringLiteral("i_oletitle")));
        DO(*desk4, key(QStringLiteral("Ctrl+A")));
        DO(*desk4, type(QStringLiteral("Welcome letter")));
        DO(*desk4, click(QStringLiteral("cmdsave")));
        SEES_EXACTLY(*desk4, "rows grdauto", "4");
        const drive_answer welcome = desk4->row_showing(QStringLiteral("grdauto"), QStringLiteral("Title"), QStringLiteral("Welcome letter"));
        QVERIFY2(bool(welcome) && welcome.text.toInt() >= 0, qPrintable(desk4->report()));
        SEES_EXACTLY(*desk4, QStringLiteral("cell grdauto %1 Type").arg(welcome.text.toInt()), "Letter or contract");
        STORED(QStringLiteral("SELECT olename, olepath, oletype FROM s_auto WHERE ident1 = ? AND oletitle = 'Welcome letter'"),
               "welcome.pdf docs\\ PD", ident);
        QVERIFY(QFile::exists(demo->root() + QStringLiteral("/docs/welcome.pdf")));
        // Escape from the list closes the documents
        DO(*desk4, click_cell(QStringLiteral("grdauto"), welcome.text.toInt(), QStringLiteral("Title")));
        SEES(*desk4, "focus", "grdauto");
        DO(*desk4, key(QStringLiteral("Escape")));
        SEES(*desk4, "form", "Reservations");
        QVERIFY2(desk4->exit_through_menu(), qPrintable(desk4->report()));
        done();
    }
    // --- end travellers and documents
    // --- attractions
    // Data > Attraction packages, on the package's page: the demo's harbour package shows its
    // two template days; in an edit the clerk clicks the boat trip's box, which the event
    // editor then shows, types a later start (the end keeps the length) and saves by key. The
    // stored template moved; Escape closes the form.
    void attraction_package_edited_on_the_calendar()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D K")));
        SEES(*desk1, "form", "Attraction packages");
        DO(*desk1, send(QStringLiteral("tab Package")));
        SEES(*desk1, "tip attrcalevent1", "Harbour boat trip");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("attrcalevent1")));
        SEES_EXACTLY(*desk1, "text i_attract", "BOAT");
        SEES_EXACTLY(*desk1, "text i_btime", "10:00");
        DO(*desk1, click(QStringLiteral("i_btime")));
        DO(*desk1, type_over(QStringLiteral("11:00")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_etime", "13:00");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        const QStringList times = demo->rows(QStringLiteral("SELECT btime, etime FROM s_attrevent WHERE type = 'P' AND attrpos = 1"));
        QCOMPARE(times.size(), 1);
        QVERIFY2(times[0].contains(QStringLiteral("11:00")) && times[0].contains(QStringLiteral("13:00")), qPrintable(times[0]));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The room plan's attraction page, its last, on MILLER's days: his
    // boat trip as a box in the reservation's name; a click selects it and moves nothing (its
    // supplier order names the missing letter), a double-click opens the reservation on its
    // programme page.
    void room_plan_shows_the_attraction_events()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan @Harbour Hostel");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(shown(-1)));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+PgUp")));  // the last page
        SEES(*desk1, "text Nelvpageframe1", "Attractions");
        SEES(*desk1, "tip attrcalevent1", "MILLER");
        DO(*desk1, click(QStringLiteral("attrcalevent1")));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_attrevent WHERE type = 'R' AND ident = ?"), "1",
               xbase::value(QStringLiteral("00100200000001001")));
        // the selected trip's supplier order: the demo has no order letter, and says which
        DO(*desk1, click(QStringLiteral("cmdpvord")));
        SEES(*desk1, "message", "v04");
        DO(*desk1, key(QStringLiteral("Return")));
        // a double-click opens MILLER's reservation on its programme page, the trip on its calendar
        QTest::qWait(800);
        DO(*desk1, double_click(QStringLiteral("attrcalevent1")));
        SEES(*desk1, "form", "Reservations");
        SEES(*desk1, "text Nelvpageframe1", "Programme");
        SEES(*desk1, "tip attrcalevent1", "Harbour boat trip");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Reservations > Voucher lookup: the code of MILLER's boat trip typed in small letters and
    // Enter show the trip and its guest; Open reservation shows the reservation on its
    // programme page; an unknown code says so.
    void voucher_found_and_opened()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R V")));
        SEES(*desk1, "form", "Voucher lookup");
        SEES(*desk1, "focus", "s_voucher");
        DO(*desk1, type(QStringLiteral("zz999")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text notfound", "No event");
        DO(*desk1, type_over(QStringLiteral("vx7k2")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "text d_attrd", "Harbour boat trip");
        SEES_EXACTLY(*desk1, "text d_numberat", "2");
        DO(*desk1, click(QStringLiteral("cmdopenres")));
        SEES(*desk1, "form", "Reservations");
        SEES(*desk1, "text Nelvpageframe1", "Programme");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The programme page of MILLER's reservation, opened from his voucher: its head shows the
    // reservation number and the path navigator. In an edit his boat trip, clicked, shows the
    // voucher as given (its icon, not the one of a voucher still to give); New event and the
    // attraction form opened by the picker button make a new event of the first attraction the
    // form pastes. Undo drops it: the stored programme is unchanged.
    void programme_page_icons_and_attraction_picker()
    {
        NEEDS("voucher_found_and_opened");
        DO(*desk1, click(QStringLiteral("s_voucher")));  // the lookup, still open behind
        SEES(*desk1, "form", "Voucher lookup");
        DO(*desk1, type_over(QStringLiteral("vx7k2")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "text d_attrd", "Harbour boat trip");
        DO(*desk1, click(QStringLiteral("cmdopenres")));
        SEES(*desk1, "text Nelvpageframe1", "Programme");
        SEES(*desk1, "text i_reg", "1");
        SEES(*desk1, "controls", "d_count");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("attrcalevent1")));
        SEES_EXACTLY(*desk1, "text i_attract", "BOAT");
        SEES(*desk1, "controls", "imgvou QLabel");
        QVERIFY2(!desk1->send(QStringLiteral("controls")).text.contains(QLatin1String("imgvounew ")), qPrintable(desk1->report()));
        DO(*desk1, click(QStringLiteral("i_attrnew")));
        SEES_EXACTLY(*desk1, "text i_attract", "");
        DO(*desk1, click(QStringLiteral("i_attradd")));
        SEES(*desk1, "form", "Attractions");
        DO(*desk1, click(QStringLiteral("cmd1")));
        SEES(*desk1, "form", "Reservations");
        SEES_EXACTLY(*desk1, "text i_attract", "BOAT");
        SEES_EXACTLY(*desk1, "text i_btime", "10:00");
        DO(*desk1, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk1->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk1, click(QStringLiteral("command1")));  // the changes go
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_attrevent WHERE type = 'R' AND ident = ?"), "1",
               xbase::value(QStringLiteral("00100200000001001")));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, click(QStringLiteral("s_voucher")));
        SEES(*desk1, "form", "Voucher lookup");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The day view's meeting-room page: the seat plan picked in the period row's seat-plan
    // box shows each room's seats for it; the page previews through its shipped layout.
    void meeting_plan_seats_and_preview()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("F6")));
        SEES(*desk1, "form", "Day view");
        DO(*desk1, send(QStringLiteral("tab Meeting rooms")));
        SEES(*desk1, "state i_seatplan", "enabled");
        SEES_EXACTLY(*desk1, "cell a_calendar07 0 Seats", "");
        DO(*desk1, click(QStringLiteral("i_seatplan")));  // its list drops down
        DO(*desk1, type(QStringLiteral("T")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "cell a_calendar07 0 Seats", "120");
        DO(*desk1, click(QStringLiteral("cmdpv")));
        SEES(*desk1, "windows", "(output) *");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Day view");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end attractions
    // --- the guest mirror
    // With the mirror set up (its password sealed by hqdesk itself under the installation's
    // key), a guest the clerk saves at a desk is on the mirror at once, under the mirror
    // house and marked with the writer's guest-file house; a guest another installation
    // wrote there comes into the guest file when the guest form next opens. Without the
    // run's MariaDB server the road is skipped.
    void mirror_guest_saved_reaches_the_mirror()
    {
        NEEDS("sign_on");
        QFile state(qEnvironmentVariable("HQ_MYSQL_SERVER"));
        if (state.fileName().isEmpty() || !state.open(QIODevice::ReadOnly))
            QSKIP("no MariaDB server in this run");
        const int port = QString::fromUtf8(state.readAll()).trimmed().section(u' ', 1, 1).toInt();
        mirror_db_ = QStringLiteral("hqmirror_scenario_%1").arg(QCoreApplication::applicationPid());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("scenario_mirror"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port);
        db.setUserName(QStringLiteral("hq"));
        db.setPassword(QStringLiteral("hq-test"));
        db.setDatabaseName(QStringLiteral("hqmirror"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE `%1`").arg(mirror_db_));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("USE `%1`").arg(mirror_db_)));
        // the administrator's step: the password sealed, the setting stored
        QProcess seal;
        seal.setWorkingDirectory(demo->root());
        seal.start(hqdesk, {QStringLiteral("--seal-mirror-password=mysql")});
        QVERIFY(seal.waitForStarted());
        seal.write("hq-test\n");
        seal.closeWriteChannel();
        QVERIFY(seal.waitForFinished(30000));
        const QString sealed = QString::fromUtf8(seal.readAllStandardOutput()).trimmed();
        QVERIFY2(seal.exitCode() == 0 && !sealed.isEmpty() && !sealed.contains(QStringLiteral("hq-test")),
                 qPrintable(QString::fromUtf8(seal.readAllStandardError())));
        QVERIFY(demo->execute(QStringLiteral("UPDATE c_genera SET code = ? WHERE field = 'mysql'"),
                              {xbase::value(QStringLiteral("127.0.0.1:%1/%2,M01,001,hq,%3").arg(port).arg(mirror_db_, sealed))}) >= 0);
        mirror_desk_ = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("mirror desk"));
        QVERIFY(mirror_desk_->running());
        DO(*mirror_desk_, sign_on(QLatin1String(demo_installation::user), QLatin1String(demo_installation::password)));
        DO(*mirror_desk_, key(QStringLiteral("Alt+R G")));
        SEES(*mirror_desk_, "form", "Guests");
        DO(*mirror_desk_, click(QStringLiteral("cmdAdd")));
        SEES(*mirror_desk_, "focus", "i_name2");
        DO(*mirror_desk_, type(QStringLiteral("Vogel")));
        DO(*mirror_desk_, key(QStringLiteral("Ctrl+S")));
        SEES(*mirror_desk_, "text cmdAdd", "Add");
        const QString number = demo->rows(QStringLiteral("SELECT guest FROM s_guest WHERE name2 = ?"), {xbase::value(xbase::padr(QStringLiteral("Vogel"), 40))}).value(0);
        QVERIFY(!number.isEmpty());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT CONCAT(org, firm, '|', TRIM(guest), '|', TRIM(name2), '|', sy_deleted, '|', sy_orgfirm) FROM s_guest")));
        QVERIFY(q.next());
        const QString house = demo->rows(QStringLiteral("SELECT org, firm FROM s_guest WHERE name2 = ?"), {xbase::value(xbase::padr(QStringLiteral("Vogel"), 40))})
                                  .value(0)
                                  .remove(u' ');
        QCOMPARE(q.value(0).toString(), QStringLiteral("M01001|%1|Vogel| |%2").arg(number, house));
        done();
    }
    void mirror_guest_of_another_installation_comes_in()
    {
        NEEDS("mirror_guest_saved_reaches_the_mirror");
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("scenario_mirror"));
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("INSERT INTO s_guest (org, firm, guest, name1, name2, lastname, match1, sy_deleted, sy_datetime, sy_orgfirm) "
                           "VALUES ('M01', '001', '     99999', 'Sato', 'Sato', 'Sato', 'SATO', ' ', NOW() - INTERVAL 5 SECOND, '777001')")));
        // the administrator sets the watermark the first opening made to a real time
        QVERIFY(demo->execute(QStringLiteral("UPDATE c_number SET anumber = '2000-01-01 00:00:00' WHERE field LIKE 'my%' AND field NOT LIKE 'myus%'")) >= 0);
        DO(*mirror_desk_, key(QStringLiteral("Escape")));
        DO(*mirror_desk_, key(QStringLiteral("Alt+R G")));
        SEES(*mirror_desk_, "form", "Guests");
        STORED(QStringLiteral("SELECT name1 FROM s_guest WHERE guest = ?"), "Sato", xbase::value(QStringLiteral("     99999")));
        DO(*mirror_desk_, send(QStringLiteral("tab List")));
        const drive_answer row = mirror_desk_->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("SATO"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(mirror_desk_->report()));
        DO(*mirror_desk_, key(QStringLiteral("Escape")));
        QVERIFY2(mirror_desk_->exit_through_menu(), qPrintable(mirror_desk_->report()));
        mirror_desk_.reset();
        // the others' desks are left without the mirror
        demo->execute(QStringLiteral("UPDATE c_genera SET code = ' ' WHERE field = 'mysql'"));
        QSqlQuery(db).exec(QStringLiteral("DROP DATABASE `%1`").arg(mirror_db_));
        done();
    }
    // --- end the guest mirror
    // --- key cards
    // MILLER's key cards from the reservation form's key-card button (the demo house works in
    // card mode on the simulator): one open, marked card per booked bed, made when the form
    // opens; Write marked writes them one after the other, the list and the counts follow,
    // and a card read back on the simulator shows its room.
    void key_cards_of_a_booking()
    {
        NEEDS("sign_on");
        const xbase::value miller(QStringLiteral("00100200000001001"));
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("MILLER")));
        DO(*desk1, click(QStringLiteral("cmdcards")));
        SEES(*desk1, "form", "Key cards @Harbour Hostel");
        SEES_EXACTLY(*desk1, "text cards_o", "2");
        SEES_EXACTLY(*desk1, "text cards_i", "0");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_card WHERE ident = ? AND selected = ?"), "2", miller, xbase::value(true));
        DO(*desk1, click(QStringLiteral("cmd4")));
        const drive_answer written = desk1->wait_for(QStringLiteral("text cards_i"), QStringLiteral("2"), 20000, true);
        QVERIFY2(bool(written), qPrintable(desk1->report()));
        SEES_EXACTLY(*desk1, "text cards_o", "0");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_card WHERE ident = ? AND selected = ?"), "0", miller, xbase::value(true));
        // read one back
        DO(*desk1, click(QStringLiteral("cmd2")));
        const drive_answer read = desk1->wait_for(QStringLiteral("windows"), QStringLiteral("Card Information"), 20000);
        QVERIFY2(bool(read), qPrintable(desk1->report()));
        SEES(*desk1, "text errorm", "Room:   D1");
        // the card's end as the desk writes dates, not as the lock holds it
        SEES(*desk1, "text errorm", QStringLiteral("End:    ") + shown(3));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The second desk opens MILLER's key cards while the first holds them: it waits out the
    // lock retry on the first card, then shows the cards only and says why; nothing is made
    // twice, and the first desk's window stays live meanwhile. Each step waits on what the
    // desk shows, never on a time, so the desk that retries stays in step.
    void key_cards_on_a_second_desk()
    {
        NEEDS("key_cards_of_a_booking");
        NEEDS("second_desk_signs_on");
        const xbase::value miller(QStringLiteral("00100200000001001"));
        for (driven_desk* d : {desk1.get(), desk2.get()}) {
            DO(*d, key(QStringLiteral("Alt+R N")));
            SEES(*d, "form", "Reservations @Harbour Hostel");
            const drive_answer row = d->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("MILLER"));
            QVERIFY2(row && row.text.toInt() >= 0, qPrintable(d->report()));
            DO(*d, click_cell(QStringLiteral("NelvGrid1"), row.text.toInt(), QStringLiteral("Match code")));
            // not through DO: its report would ask the second desk while it retries the lock
            const drive_answer card_button = d->click(QStringLiteral("cmdcards"));
            QVERIFY2(bool(card_button), qPrintable(card_button.text));
            if (d == desk1.get()) {
                SEES(*desk1, "form", "Key cards @Harbour Hostel");
                SEES_EXACTLY(*desk1, "text cards_i", "2");
                SEES(*desk1, "state cmd4", "enabled");
            }
        }
        // the click was answered at once; the form shows after the retry
        const drive_answer read_only = desk2->wait_for(QStringLiteral("text d_mode"), QStringLiteral("another workstation"), 30000);
        QVERIFY2(bool(read_only), qPrintable(desk2->report()));
        SEES(*desk2, "form", "Key cards @Harbour Hostel");
        SEES_EXACTLY(*desk2, "text cards_i", "2");
        SEES_EXACTLY(*desk2, "text cards_o", "0");
        SEES(*desk2, "state cmd4", "disabled");
        SEES(*desk2, "state cmdAdd", "disabled");
        SEES(*desk1, "state cmd4", "enabled");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_card WHERE ident = ?"), "2", miller);
        for (driven_desk* d : {desk2.get(), desk1.get()}) {
            DO(*d, click(QStringLiteral("cmdExit")));
            SEES(*d, "form", "Reservations @Harbour Hostel");
            DO(*d, key(QStringLiteral("Escape")));
        }
        done();
    }
    // --- end key cards
    // --- letters
    // Reservations > New reservation, MILLER's booking current: the letter button opens the
    // letter dialog on the house's confirmation letter with MILLER's subject; Queue puts the
    // letter into the queue (one row, the demo letter's one copy) and says so; Preview shows it from the
    // dialog's own rows and takes the queued row away; queued once more, Escape closes the
    // dialog, back on the reservation.
    void letter_queued_and_previewed()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        if (desk1->text(QStringLiteral("cmdAdd")).text.contains(QLatin1String("Save")))
            DO(*desk1, key(QStringLiteral("Escape")));
        const drive_answer miller = desk1->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("MILLER"));
        QVERIFY2(miller, qPrintable(desk1->report()));
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), miller.text.toInt(), QStringLiteral("Match code")));
        DO(*desk1, click(QStringLiteral("cmd1")));
        SEES(*desk1, "windows", "Letter (m_letter) *");
        SEES(*desk1, "focus", "i_letter");
        SEES(*desk1, "text i_subject", ": ");
        letter_ = xbase::padr(desk1->text(QStringLiteral("i_letter")).text.trimmed().left(3), 3);
        SEES(*desk1, "text cmdNew", "Queue");
        DO(*desk1, click(QStringLiteral("cmdNew")));
        SEES(*desk1, "message", "The letter is in the letter queue.");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT COUNT(*), MAX(copy) FROM s_spool WHERE letter = ?"), "1 1", xbase::value(letter_));
        DO(*desk1, key(QStringLiteral("Alt+V")));
        SEES(*desk1, "windows", "(output) *");
        DO(*desk1, key(QStringLiteral("Escape")));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_spool WHERE letter = ?"), "0", xbase::value(letter_));
        SEES(*desk1, "windows", "Letter (m_letter) *");
        DO(*desk1, click(QStringLiteral("cmdNew")));
        SEES(*desk1, "message", "The letter is in the letter queue.");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_spool WHERE letter = ?"), "1", xbase::value(letter_));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        done();
    }
    // Reservations > Letter queue: the queued letter as one grouped entry of one letter; ticked
    // for printing (a click in its first column) and previewed, the question whether the printed letters
    // leave the queue takes Enter (yes) and the queue is empty; Escape closes the form.
    void letter_printed_from_the_queue()
    {
        NEEDS("letter_queued_and_previewed");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Letter queue")));
        SEES(*desk1, "form", "Letter queue");
        SEES_EXACTLY(*desk1, "cell s_spool1 0 Letters", "1");
        DO(*desk1, click_cell(QStringLiteral("s_spool1"), 0, QStringLiteral("Print")));
        SEES_EXACTLY(*desk1, "cell s_spool1 0 Print", "X");
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "windows", "(output) *");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "message", "Remove the printed letters from the queue?");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_spool WHERE letter = ?"), "0", xbase::value(letter_));
        SEES(*desk1, "form", "Letter queue");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end letters
    // --- inquiries
    // Reservations > Inquiries: the clerk records OKAFOR's catalogue request by the keyboard
    // (guest number, the category K1) and saves with the key; OKAFOR already has a booking, so
    // the inquiry is stored as turned into a reservation ("7", the smiling face shows), with its
    // number from the counter, the category's answer letter in the letter queue and the row of
    // the guest's history; Escape closes the form.
    void inquiry_recorded_and_answered_by_letter()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Inquiries")));
        SEES(*desk1, "form", "Inquiries");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("i_guest")));
        DO(*desk1, type(QStringLiteral("2")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_match1", "OKAFOR");
        DO(*desk1, click(QStringLiteral("i_catcode")));
        DO(*desk1, type(QStringLiteral("K1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT reg, catcode, catstat FROM s_inquiry WHERE guest = ?"), "1 K1 7",
               xbase::value(xbase::padl(QStringLiteral("2"), 10)));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_spool WHERE letter = 'A03' AND catcode = 'K1'"), "1");
        STORED(QStringLiteral("SELECT regcode, reg FROM s_guest_st WHERE ident LIKE 'IQ%'"), "K1 1");
        // the list names the category and the guest
        DO(*desk1, send(QStringLiteral("tab List")));
        const drive_answer listed = desk1->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Name"), QStringLiteral("Chidi Okafor"));
        QVERIFY2(listed && listed.text.toInt() >= 0, qPrintable(desk1->report()));
        SEES(*desk1, QStringLiteral("cell NelvGrid1 %1 Category").arg(listed.text), "K1 Catalogue request");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // A second desk, the supervisor's, on the inquiry list: the user box narrows the list to
    // the inquiries whose staff or last writer is the typed user, or whose last writer is the
    // one signed on; OKAFOR's inquiry, written by the clerk at the first desk, goes for a user
    // that is none of them and comes back for the clerk's code.
    void inquiry_list_filtered_on_a_second_desk()
    {
        NEEDS("inquiry_recorded_and_answered_by_letter");
        auto desk3 = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("desk 3"));
        QVERIFY(desk3->running());
        DO(*desk3, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        DO(*desk3, key(QStringLiteral("Alt+R")));
        DO(*desk3, choose(QStringLiteral("Inquiries")));
        SEES(*desk3, "form", "Inquiries");
        DO(*desk3, send(QStringLiteral("tab List")));
        const auto okafor_listed = [&] {
            const drive_answer a = desk3->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Name"), QStringLiteral("Chidi Okafor"));
            return a && a.text.toInt() >= 0;
        };
        QVERIFY2(okafor_listed(), qPrintable(desk3->report()));
        DO(*desk3, click(QStringLiteral("i_user")));
        DO(*desk3, type_over(QStringLiteral("NOBODY")));
        DO(*desk3, key(QStringLiteral("Tab")));
        QVERIFY2(!okafor_listed(), qPrintable(desk3->report()));
        DO(*desk3, click(QStringLiteral("i_user")));
        DO(*desk3, type_over(QLatin1String(demo_installation::user)));
        DO(*desk3, key(QStringLiteral("Tab")));
        QVERIFY2(okafor_listed(), qPrintable(desk3->report()));
        QVERIFY2(desk3->exit_through_menu(), qPrintable(desk3->report()));
        done();
    }
    // --- end inquiries
    // --- reservation extras
    // LINDQVIST's reservation on the conference-room page in edit mode: a drag over the first
    // three slots of the Harbour hall books them (its two parts turn grey beneath it) and
    // Ctrl+S stores the booking with the reservation. On the activities page the clerk types
    // 2 places of the canoe tour on the chosen day; a count above the free places is refused
    // with a message and the count stays; the save stores the two places.
    void extras_conference_room_and_activity()
    {
        NEEDS("sign_on");
        const xbase::value ident(QStringLiteral("00100200000003001"));
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("LINDQVIST")));
        DO(*desk1, send(QStringLiteral("tab Conference rooms")));
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        SEES(*desk1, "cell i_croomgrid 0 Room", "HARBOUR");
        DO(*desk1, drag(QStringLiteral("i_croomgrid"), 0, desk1->column(QStringLiteral("i_croomgrid"), QStringLiteral("Slot 1")), 0,
                        desk1->column(QStringLiteral("i_croomgrid"), QStringLiteral("Slot 3"))));
        SEES(*desk1, "cell i_croomgrid 0 Slot 2", "LINDQVIST");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_reser_cr WHERE ident = ? AND own01 = 'B' AND own03 = 'B' AND own04 = ' '"), "1", ident);

        DO(*desk1, send(QStringLiteral("tab Activities")));
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        const drive_answer canoe = desk1->row_showing(QStringLiteral("i_activgrid"), QStringLiteral("Text"), QStringLiteral("Canoe"));
        QVERIFY2(canoe && canoe.text.toInt() >= 0, qPrintable(desk1->report()));
        const int r = canoe.text.toInt();
        DO(*desk1, click_cell(QStringLiteral("i_activgrid"), r, QStringLiteral("Places"), true));
        DO(*desk1, type(QStringLiteral("11")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "message", "More places than are free");
        DO(*desk1, key(QStringLiteral("Return")));
        DO(*desk1, click_cell(QStringLiteral("i_activgrid"), r, QStringLiteral("Places"), true));
        DO(*desk1, type(QStringLiteral("2")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, QStringLiteral("cell i_activgrid %1 Free").arg(r), "8");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT number FROM s_reser_a WHERE ident = ?"), "2", ident);
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end reservation extras
    // --- statistics and the guest report
    // View > Statistics: the first and the last day typed, ten days; Enter computes the
    // occupancy of the demo's stays (the average stay shows two decimals); Escape closes.
    void statistics_occupancy()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Statistics")));
        SEES(*desk1, "form", "Statistics");
        SEES(*desk1, "focus", "i_stat_f");
        DO(*desk1, type_over(shown(0)));
        DO(*desk1, click(QStringLiteral("i_stat_t")));
        DO(*desk1, type_over(shown(9)));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_stat_d", "10");
        SEES_EXACTLY(*desk1, "text i_stat_30", "");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text i_stat_25", ".");
        SEES(*desk1, "text i_stat_20", ".");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // View > Guest report: the demo's definition GUESTS writes the house's customers as a CSV
    // file in the program's folder once the count is confirmed; STAYS opens the list of the
    // stays found. Escape closes the list, then the form.
    void guest_report_file_and_list()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Guest report")));
        SEES(*desk1, "form", "Guest report");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Key", "GUESTS");
        SEES(*desk1, "text cmd1", "Run");
        DO(*desk1, click(QStringLiteral("cmd1")));
        SEES(*desk1, "message", "Rows found");
        DO(*desk1, key(QStringLiteral("Return")));
        const QString csv = demo->root() + QStringLiteral("/guests.csv");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(csv), 10000);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.startsWith("org_a,firm_a,ident,"));
        QVERIFY(text.contains("\"MILLER\""));
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), 1, QStringLiteral("Key")));
        DO(*desk1, click(QStringLiteral("cmd1")));
        SEES(*desk1, "message", "Rows found");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "form", "Guest report results");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Guest report");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The guest report's selection page follows the definition shown: VOUCHERS (a label
    // layout) offers the two layout pickers and both ends of the house range, each with the
    // house's name; WEEKPICKUP (booking pick-up) dates booking days and service days and has
    // neither the upper house nor the nights. Escape closes the form.
    void guest_report_selection_page()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Guest report")));
        SEES(*desk1, "form", "Guest report");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 2 Key", "VOUCHERS");
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), 2, QStringLiteral("Key")));
        DO(*desk1, send(QStringLiteral("tab Selection")));
        SEES_EXACTLY(*desk1, "text i_repident", "VOUCHERS");
        SEES(*desk1, "text i_cmdlab", "Lbl");
        SEES(*desk1, "text i_cmdrep", "Rep");
        SEES(*desk1, "text arrival", "Arrival");
        SEES_EXACTLY(*desk1, "text i_firm2", "002");
        SEES(*desk1, "text d_firm2", "Harbour Hostel");
        SEES(*desk1, "text i_nights2", "999");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), 3, QStringLiteral("Key")));
        DO(*desk1, send(QStringLiteral("tab Selection")));
        SEES_EXACTLY(*desk1, "text i_repident", "WEEKPICKUP");
        SEES(*desk1, "text arrival", "Booking day");
        SEES(*desk1, "text departure", "Service date");
        SEES(*desk1, "text d_firm", "Harbour Hostel");
        for (const char* hidden : {"i_firm2", "i_org2", "i_nights2", "i_cmdlab"})
            QVERIFY2(!desk1->text(QString::fromLatin1(hidden)), hidden);
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end statistics and the guest report
    // --- the accountant's road
    // The accountant books a supplier invoice of 80.00 without auto-payment, then types
    // account codes: "Supplier paid" with "1600" typed into account 1 lists the open items of
    // this journal number (the invoice with its waiting payment order first, then this one);
    // the amount typed and marked on the new item settles it. Then "Prepayment received" for
    // reservation 3: after the booking its display shows the prepayment it now holds.
    void accounting_accountants_road()
    {
        NEEDS("supplier_invoice_with_payment_order");
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Accounting transactions")));
        SEES(*desk1, "form", "Accounting transactions");
        SEES(*desk1, "focus", "i_atransact");
        DO(*desk1, type(QStringLiteral("6")));
        SEES(*desk1, "text d_atransact", "Supplier invoice");
        DO(*desk1, click(QStringLiteral("i_amount")));
        DO(*desk1, type(QStringLiteral("80")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_suppli")));
        DO(*desk1, type(QStringLiteral("1001")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_jbtext", "North Sea Bakery");
        DO(*desk1, click(QStringLiteral("cmdPrint")));
        SEES(*desk1, "message", "Book this transaction?");
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text d_last", "80.00 GBP");

        DO(*desk1, click(QStringLiteral("i_atransact")));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, type(QStringLiteral("6")));
        DO(*desk1, key(QStringLiteral("Down")));
        SEES(*desk1, "text d_atransact", "Supplier paid");
        DO(*desk1, click(QStringLiteral("i_account1")));
        DO(*desk1, type(QStringLiteral("1600")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_account1", "1600 - Suppliers");
        SEES_EXACTLY(*desk1, "cell s_acc_grid 0 Open", "120.00");
        SEES_EXACTLY(*desk1, "cell s_acc_grid 1 Open", "80.00");
        DO(*desk1, click(QStringLiteral("i_amount")));
        DO(*desk1, type(QStringLiteral("80")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click_cell(QStringLiteral("s_acc_grid"), 1, QStringLiteral("Amount")));
        SEES_EXACTLY(*desk1, "cell s_acc_grid 1 Amount", "80.00");
        DO(*desk1, click(QStringLiteral("cmdPrint")));
        SEES(*desk1, "message", "Book this transaction?");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT eopen FROM s_journal WHERE TRIM(account_j) = '1600' AND eopen <> 0"), "120.00");

        DO(*desk1, click(QStringLiteral("i_atransact")));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "focus", "i_atransact");
        DO(*desk1, key(QStringLiteral("Up")));
        DO(*desk1, key(QStringLiteral("Up")));
        SEES(*desk1, "text d_atransact", "Prepayment received");
        DO(*desk1, click(QStringLiteral("i_amount")));
        DO(*desk1, type(QStringLiteral("30")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_reg")));
        DO(*desk1, type(QStringLiteral("3")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text d_reg_a", "0.00");   // no prepayment yet, nor its currency
        DO(*desk1, click(QStringLiteral("cmdPrint")));
        SEES(*desk1, "message", "Book this transaction?");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT pinad, pinadc FROM s_reser WHERE TRIM(reg) = '3'"), "30.00 GBP");
        SEES_EXACTLY(*desk1, "text d_reg_a", "30.00 GBP");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end the accountant's road

    // --- allotment extension
    // Reservations > Allotments: the demo's series SERIES1 (40 nights, its only night with a
    // float 35 nights before its end: 3 beds, float 50 %) is extended by 10 nights on its head
    // page; the day page shows the new nights with that night's count, and the save stores
    // them so, held as placeholder rows of 3 beds.
    void allotment_extended_from_its_template_day()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Allotments")));
        SEES(*desk1, "form", "Allotments");
        DO(*desk1, click(QStringLiteral("cmdTop")));
        DO(*desk1, send(QStringLiteral("tab Allotment")));
        SEES(*desk1, "text i_reg", "SERIES1");
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("50")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_departure", shown(136));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        const xbase::value series(xbase::padr(QStringLiteral("SERIES1"), 10));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_quota_d d JOIN s_quota q ON q.ident = d.ident"
                              " WHERE q.reg = ? AND d.regdate >= ? AND d.quota_0 = 3 AND d.float0 = 50"),
               "10", series, xbase::value(on(126)));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_reser_d WHERE reg = ? AND position = 1 AND regdate >= ? AND beds = 3"), "10",
               series, xbase::value(on(126)));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end allotment extension

    // --- letters to their addressees
    // Print's output menu on `button`, "Export with the dialog", as a PDF file kept at `pdf`
    // (the first action: never shown or mailed from a test).
    void export_as_pdf(const QString& button, const QString& pdf)
    {
        DO(*desk1, right_click(button));
        DO(*desk1, choose(QStringLiteral("Export with the dialog")));
        if (!desk1->text(QStringLiteral("i_ftype")).text.contains(QLatin1String("PDF"))) {
            DO(*desk1, click(QStringLiteral("i_ftype")));
            DO(*desk1, type(QStringLiteral("P")));
            DO(*desk1, key(QStringLiteral("Return")));
            SEES(*desk1, "text i_ftype", "PDF");
        }
        DO(*desk1, click(QStringLiteral("i_action")));
        DO(*desk1, key(QStringLiteral("Home Return")));
        DO(*desk1, click(QStringLiteral("i_fnamep")));
        DO(*desk1, type_over(pdf));
        DO(*desk1, click(QStringLiteral("cmdExport")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 10000);
    }
    // The letters of MILLER's and OKAFOR's bookings queued from the letter dialog (each in
    // English, the clerk told at each Queue; a second Queue leaves one letter). In detail
    // MILLER's letter, previewed after the dialog last showed OKAFOR's, is hers alone; then
    // both printed together from the grouped list by the export dialog: the PDF has a page
    // per letter, each with the house's heading and its own guest's name and address,
    // MILLER's with her agreed prices. Yes to the removal question empties the queue.
    void letters_from_the_queue_name_their_guests()
    {
        NEEDS("sign_on");
        for (const char* match : {"MILLER", "OKAFOR"}) {
            DO(*desk1, key(QStringLiteral("Alt+R N")));
            SEES(*desk1, "form", "Reservations @Harbour Hostel");
            if (desk1->text(QStringLiteral("cmdAdd")).text.contains(QLatin1String("Save")))
                DO(*desk1, key(QStringLiteral("Escape")));
            const drive_answer row = desk1->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QString::fromLatin1(match));
            QVERIFY2(row, qPrintable(desk1->report()));
            DO(*desk1, click_cell(QStringLiteral("NelvGrid1"), row.text.toInt(), QStringLiteral("Match code")));
            DO(*desk1, click(QStringLiteral("cmd1")));
            SEES(*desk1, "windows", "Letter (m_letter) *");
            SEES(*desk1, "text i_letter", "A01");
            SEES(*desk1, "text i_language", "E");
            for (int click = 0; click < 2; ++click) {
                DO(*desk1, click(QStringLiteral("cmdNew")));
                SEES(*desk1, "message", "The letter is in the letter queue.");
                DO(*desk1, key(QStringLiteral("Return")));
            }
            STORED(QStringLiteral("SELECT COUNT(*) FROM s_spool WHERE letter = 'A01' AND TRIM(guest) = ?"), "1",
                   xbase::value(QString::fromLatin1(match) == u"MILLER" ? QStringLiteral("1") : QStringLiteral("2")));
            DO(*desk1, key(QStringLiteral("Escape")));
            SEES(*desk1, "form", "Reservations");
        }
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Letter queue")));
        SEES(*desk1, "form", "Letter queue");
        // in detail, MILLER's letter previewed after the letter dialog last showed OKAFOR's:
        // it is hers alone; kept in the queue
        {
            const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
            DO(*desk1, click(QStringLiteral("i_spool_d")));
            DO(*desk1, key(QStringLiteral("Down")));
            SEES_EXACTLY(*desk1, "text i_spool_d", "02");
            const drive_answer miller = desk1->row_showing(QStringLiteral("s_spool1"), QStringLiteral("Reservation and addressee"), QStringLiteral("MILLER/"));
            QVERIFY2(miller && miller.text.toInt() >= 0, qPrintable(desk1->report()));
            DO(*desk1, click_cell(QStringLiteral("s_spool1"), miller.text.toInt(), QStringLiteral("Print")));
            DO(*desk1, click(QStringLiteral("cmdPreview")));
            SEES(*desk1, "paper", "Miller");
            const QString paper = desk1->send(QStringLiteral("paper")).text;
            QVERIFY2(paper.contains(QLatin1String("3 Mill Lane")) && !paper.contains(QLatin1String("Okafor")), qPrintable(paper));
            DO(*desk1, key(QStringLiteral("Escape")));
            SEES(*desk1, "message", "Remove the printed letters from the queue?");
            DO(*desk1, click(QStringLiteral("command2")));  // No
            STORED(QStringLiteral("SELECT COUNT(*) FROM s_spool WHERE letter = 'A01' AND TRIM(guest) = '1'"), "1");
            DO(*desk1, click(QStringLiteral("i_spool_d")));
            DO(*desk1, key(QStringLiteral("Up")));
            SEES_EXACTLY(*desk1, "text i_spool_d", "01");
        }
        SEES_EXACTLY(*desk1, "cell s_spool1 0 Letters", "2");
        DO(*desk1, click_cell(QStringLiteral("s_spool1"), 0, QStringLiteral("Print")));
        const QString pdf = QDir(demo->root()).filePath(QStringLiteral("letters.pdf"));
        export_as_pdf(QStringLiteral("cmdPrint"), pdf);
        if (QTest::currentTestFailed())
            return;
        const QStringList pages = fixtures::pdf_pages(pdf);
        QCOMPARE(pages.size(), 2);
        for (const char* seen : {"Harbour Hostel", "12 Quay Street", "Miller", "3 Mill Lane", "BS1 4DJ Bristol", "Agreed prices",
                                 "Bed in an 8-bed dormitory", "Breakfast", "25.50"})
            QVERIFY2(pages[0].contains(QLatin1String(seen)), qPrintable(QLatin1String(seen) + u'\n' + pages[0]));
        for (const char* seen : {"Harbour Hostel", "Okafor", "8 Marina Road", "101241 Lagos"})
            QVERIFY2(pages[1].contains(QLatin1String(seen)), qPrintable(QLatin1String(seen) + u'\n' + pages[1]));
        QVERIFY2(!pages[0].contains(QLatin1String("Okafor")) && !pages[1].contains(QLatin1String("Miller")), qPrintable(pages.join(u'\f')));
        SEES(*desk1, "message", "Remove the printed letters from the queue?");
        DO(*desk1, key(QStringLiteral("Return")));
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_spool WHERE letter = 'A01'"), "0");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end letters to their addressees
    // --- papers of the statistics and the guest report
    // View > Statistics: ten days computed, then the last day typed anew without Refresh and
    // the statistic exported as PDF: the file holds the figures of the range it names, the
    // ones Refresh then shows.
    void statistics_exported_after_a_new_last_day()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Statistics")));
        SEES(*desk1, "form", "Statistics");
        DO(*desk1, click(QStringLiteral("i_stat_f")));
        DO(*desk1, type_over(shown(0)));
        DO(*desk1, click(QStringLiteral("i_stat_t")));
        DO(*desk1, type_over(shown(9)));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "text i_stat_25", ".");
        const QString ten = desk1->text(QStringLiteral("i_stat_10")).text.trimmed();
        DO(*desk1, click(QStringLiteral("i_stat_t")));
        DO(*desk1, type_over(shown(2)));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_stat_d", "3");
        const QString pdf = QDir(demo->root()).filePath(QStringLiteral("statistics.pdf"));
        export_as_pdf(QStringLiteral("cmdPrint"), pdf);
        if (QTest::currentTestFailed())
            return;
        QString printed;
        for (const QString& line : fixtures::pdf_text(pdf).split(u'\n'))
            if (line.trimmed().startsWith(QLatin1String("Bed-nights")) && !line.contains(QLatin1String("per day")))
                printed = line.trimmed().section(u' ', -1);
        SEES(*desk1, "form", "Statistics");
        DO(*desk1, click(QStringLiteral("cmdRefresh")));
        const QString three = desk1->text(QStringLiteral("i_stat_10")).text.trimmed();
        QVERIFY2(!printed.isEmpty() && printed == three, qPrintable(printed + u'/' + three + u'/' + ten));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The guest report's CSV file of the road before: every column of the definition's join,
    // and no bank or card details of the guests among them.
    void guest_report_file_without_bank_and_card()
    {
        NEEDS("guest_report_file_and_list");
        QFile f(demo->root() + QStringLiteral("/guests.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList names = QString::fromUtf8(f.readLine()).trimmed().split(u',');
        QVERIFY2(names.contains(QLatin1String("ident")), qPrintable(names.join(u',')));
        for (const char* secret : {"bank", "bankcode", "accountn", "ccnumber", "ccname", "ccexpire", "cctype", "ddebiting"})
            QVERIFY2(!names.contains(QLatin1String(secret)), qPrintable(names.join(u',')));
        done();
    }
    // --- end papers of the statistics and the guest report

    // --- the desk's third walk: colours, check-out
    // MILLER's and OKAFOR's stays carry the colours the house gave them before it coloured
    // by type (no colour code): OKAFOR's moved to D4 and back on the plan, MILLER's extended
    // by a night from the plan and saved, each keeps its own.
    void walk_extension_keeps_the_stays_colours()
    {
        NEEDS("extension_on_the_plan_keeps_the_nights");
        const QString colours = QStringLiteral("SELECT color, bgcolor, fgcolor FROM s_reser WHERE ident = '00100200000001001'");
        const QString before = demo->rows(colours, {}).join(u'|');
        QVERIFY2(before.contains(QLatin1String("10079487")), qPrintable(before));
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("cmdrf")));
        // OKAFOR's stay, of colours of its own too, moved to D4 and back by drags on the plan
        const QString okafor = QStringLiteral("SELECT color, bgcolor, fgcolor FROM s_reser WHERE ident = '00100200000002001'");
        const QString okafor_before = demo->rows(okafor, {}).join(u'|');
        QVERIFY2(okafor_before.contains(QLatin1String("16764057")), qPrintable(okafor_before));
        for (const char* room : {"D4", "D3"}) {
            const drive_answer from = desk1->row_showing(QStringLiteral("grid"), shown(1), QStringLiteral("OKAFOR"));
            const drive_answer to = desk1->row_showing(QStringLiteral("grid"), QStringLiteral("Room"), QString::fromLatin1(room));
            QVERIFY2(from && to && from.text.toInt() >= 0 && to.text.toInt() >= 0, qPrintable(desk1->report()));
            DO(*desk1, drag(QStringLiteral("grid"), from.text.toInt(), shown(1), to.text.toInt(), shown(1)));
            SEES(*desk1, "message", "");
            DO(*desk1, key(QStringLiteral("Return")));  // Move
            STORED(QStringLiteral("SELECT room FROM s_reser_hq WHERE ident = '00100200000002001'"), QString::fromLatin1(room));
            STORED(okafor, okafor_before);
        }
        const drive_answer row = desk1->row_showing(QStringLiteral("grid"), shown(0), QStringLiteral("MILLER"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, send(QStringLiteral("rclickcell grid %1 %2").arg(row.text, shown(0))));
        DO(*desk1, choose(QStringLiteral("Extend by nights...")));
        DO(*desk1, choose(QStringLiteral("1 night")));
        SEES(*desk1, "form", "Reservations");
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT nights FROM s_reser WHERE ident = '00100200000001001'"), "4");
        STORED(colours, before);
        done();
    }

    // The in-house list: MILLER, checked in, departs days after today; "Checked out" is
    // asked about first, as the early check-in is, and Cancel leaves him in.
    void walk_early_check_out_asked()
    {
        NEEDS("arrivals_list_checks_a_guest_in");
        NEEDS("walk_extension_keeps_the_stays_colours");  // the plan on MILLER's days
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown Ctrl+PgDown Ctrl+PgDown")));
        const QString list = QStringLiteral("a_calendar21");
        const drive_answer row = desk1->row_showing(list, QStringLiteral("Guest / reservation"), QStringLiteral("MILLER"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        const QString cell = QStringLiteral("cell %1 %2 State").arg(list, row.text);
        SEES(*desk1, cell, "in");
        // the state menu from the state cell, the bill cell's left neighbour
        DO(*desk1, click_cell(list, row.text.toInt(), QStringLiteral("Bill")));
        DO(*desk1, key(QStringLiteral("Left Space")));
        SEES(*desk1, "menu", "Checked out");
        DO(*desk1, choose(QStringLiteral("Checked out")));
        // an open bill is asked about before the day
        if (desk1->wait_for(QStringLiteral("message"), QStringLiteral("open bill lines"), 1000))
            DO(*desk1, click(QStringLiteral("command1")));
        SEES(*desk1, "message", "after today. Check out all the same?");
        DO(*desk1, click(QStringLiteral("command2")));  // Cancel
        SEES(*desk1, cell, "in");
        STORED(QStringLiteral("SELECT checkio FROM s_reser_p WHERE ident = '00100200000001001'"), "1");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Reservations > Door key cards opens the cards of the desk's house, the hostel, not
    // the installation's first.
    void walk_key_cards_of_the_desks_house()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Door key cards")));
        SEES(*desk1, "form", "Key cards @Harbour Hostel");
        SEES(*desk1, "text cmdFirm", "001/002");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // A click on a free bed of the plan only makes it current; a double click opens the
    // quick reservation on it with one guest and the house's check-in time; Escape leaves
    // it without a booking.
    void walk_plan_quick_reservation_on_a_double_click()
    {
        NEEDS("booking_on_the_plan");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("cmdrf")));
        const QString day = shown(2);
        const int free = free_bed_of_d2(*desk1, day);
        QVERIFY2(free >= 0, qPrintable(desk1->report()));
        const QString heads = demo->rows(QStringLiteral("SELECT count(*) FROM s_reser")).join(u'|');
        DO(*desk1, click_cell(QStringLiteral("grid"), free, day));
        QVERIFY2(!desk1->wait_for(QStringLiteral("windows"), QStringLiteral("Quick reservation"), 500), qPrintable(desk1->report()));
        DO(*desk1, click_cell(QStringLiteral("grid"), free, day, true));
        SEES(*desk1, "windows", "Quick reservation");
        SEES_EXACTLY(*desk1, "text i_number", "1");
        SEES_EXACTLY(*desk1, "text i_checkinh", "14");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Room plan");
        QCOMPARE(demo->rows(QStringLiteral("SELECT count(*) FROM s_reser")).join(u'|'), heads);
        done();
    }
    // BRANDT's stay: a third bed in D1 with the overbooking ticked, saved; then the bed given
    // back (D1's beds typed down to two) and the overbooking taken off, saved: path (the
    // stay's Beds box, which the free beds count) and room hold two beds again.
    void walk_overbooked_bed_taken_back()
    {
        NEEDS("gantt_plan_moves_extends_and_prints");
        const QString beds = QStringLiteral("SELECT p.beds, h.beds FROM s_reser_p p JOIN s_reser_hq h ON h.ident = p.ident "
                                            "AND h.position = p.position WHERE p.%1").arg(where_booking());
        STORED(beds, "2.0 2.0");
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        if (desk1->text(QStringLiteral("cmdAdd")).text.contains(QLatin1String("Save")))
            DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("BRANDT")));
        for (const bool more : {true, false}) {
            // the stay's warning, where one shows, closed by its button first
            if (desk1->wait_for(QStringLiteral("focus"), QStringLiteral("errorm"), 1500))
                DO(*desk1, click(QStringLiteral("cmdclose")));
            DO(*desk1, send(QStringLiteral("tab Rooms and beds")));
            DO(*desk1, click(QStringLiteral("cmdEdit")));
            SEES(*desk1, "text cmdAdd", "Save");
            SEES(*desk1, "cell i_roomgrid 0 Room", "D1");
            if (more)
                DO(*desk1, click(QStringLiteral("i_overbook")));
            if (more) {
                DO(*desk1, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("+")));
            } else {
                // the bed given back by the count typed over the room's beds (the minus button
                // lies past the grid's width)
                DO(*desk1, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("Beds")));
                DO(*desk1, type(QStringLiteral("2")));
                DO(*desk1, key(QStringLiteral("Return")));
            }
            SEES_EXACTLY(*desk1, "cell i_roomgrid 0 Beds", more ? "3" : "2");
            if (!more)
                DO(*desk1, click(QStringLiteral("i_overbook")));
            DO(*desk1, click_cell(QStringLiteral("i_roomgrid"), 0, QStringLiteral("Room")));
            DO(*desk1, key(QStringLiteral("Ctrl+S")));
            SEES(*desk1, "text cmdAdd", "Add");
            STORED(beds, more ? "3.0 3.0" : "2.0 2.0");
        }
        STORED(QStringLiteral("SELECT overbook FROM s_reser WHERE %1").arg(where_booking()), "");
        done();
    }
    // --- end the desk's third walk

    // --- the papers' third walk: filed copies, memos and mail answers
    // MILLER's booking summary (a letter that files a copy with the reservation) exported
    // from the letter dialog while the copy's names of these minutes, up to the eighth of
    // each second, are taken: the copy is filed under the next free name, its document row
    // names it, and none of the earlier files is written over.
    void walk_filed_letter_takes_the_next_free_name()
    {
        NEEDS("sign_on");
        QDir own(demo->root());
        QVERIFY(own.mkpath(QStringLiteral("own")) && own.cd(QStringLiteral("own")));
        QStringList taken;
        const QDateTime now = QDateTime::currentDateTime();
        for (int second = -2; second <= 120; ++second) {
            const QDateTime at = now.addSecs(second);
            const int s = (at.time().msecsSinceStartOfDay() + 500) / 1000;
            for (int digit = 1; digit <= 8; ++digit)
                taken << QStringLiteral("1-A02-%1-%2-%3.pdf").arg(at.date().toString(QStringLiteral("yyyyMMdd"))).arg(s).arg(digit);
        }
        taken.removeDuplicates();
        const auto tidy = qScopeGuard([&] {
            close_previews(*desk1);
            for (const QString& name : taken)
                QFile::remove(own.filePath(name));
        });
        for (const QString& name : taken) {
            QFile f(own.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier copy");
        }
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        if (desk1->text(QStringLiteral("cmdAdd")).text.contains(QLatin1String("Save")))
            DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("MILLER")));
        DO(*desk1, click(QStringLiteral("cmd1")));
        SEES(*desk1, "windows", "Letter (m_letter) *");
        DO(*desk1, click(QStringLiteral("i_letter")));
        DO(*desk1, type_over(QStringLiteral("A02")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text d_letter", "Booking summary");
        export_as_pdf(QStringLiteral("cmdPrint"), QDir(demo->root()).filePath(QStringLiteral("summary.pdf")));
        if (QTest::currentTestFailed())
            return;
        const QString documents = QStringLiteral("SELECT olename FROM s_auto WHERE olename LIKE '1-A02-%'");
        QTRY_VERIFY_WITH_TIMEOUT(!demo->rows(documents).isEmpty(), 10000);
        const QStringList filed = demo->rows(documents);
        QCOMPARE(filed.size(), 1);
        const QString name = filed[0].trimmed();
        QVERIFY2(name.endsWith(QLatin1String("-9.pdf")), qPrintable(name));
        QFile copy(own.filePath(name));
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(copy.read(4), QByteArray("%PDF"));
        for (const QString& earlier : taken) {
            QFile f(own.filePath(earlier));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() == "an earlier copy", qPrintable(earlier));
        }
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        done();
    }
    // A group request typed by the keyboard with its memo last, before any status refresh:
    // the save stamps the memo with the clerk and the day, in front of what was typed.
    void walk_inquiry_memo_stamped_at_the_save()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Inquiries")));
        SEES(*desk1, "form", "Inquiries");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("i_catcode")));
        DO(*desk1, type(QStringLiteral("K2")));
        DO(*desk1, key(QStringLiteral("Tab")));
        // on to the memo by the keyboard
        for (int k = 0; k < 16 && desk1->send(QStringLiteral("focus")).text != u"i_memo"; ++k)
            DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "focus", "i_memo");
        DO(*desk1, type(QStringLiteral("A choir of 24 in June")));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        const QString memo = demo->rows(QStringLiteral("SELECT memo FROM s_inquiry WHERE catcode = 'K2'")).join(u'|');
        const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        QVERIFY2(memo.startsWith(QStringLiteral("DEMO ") + today + QStringLiteral(": ")) && memo.endsWith(QLatin1String("A choir of 24 in June")),
                 qPrintable(memo));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // LINDQVIST's booking came with her mail: the e-mail answer from the reservation's bar
    // quotes it, line by line, its last line break kept, in the message handed to the
    // desktop's mail program.
    void walk_mail_reply_keeps_its_last_line_break()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        if (desk1->text(QStringLiteral("cmdAdd")).text.contains(QLatin1String("Save")))
            DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("LINDQVIST")));
        DO(*desk1, click(QStringLiteral("cmd3")));
        SEES(*desk1, "windows", "E-mail answer");
        DO(*desk1, click(QStringLiteral("replybtnq")));
        SEES(*desk1, "handed", "open mailto:sara.lindqvist@example.org?Subject=");
        QString mail;
        for (const QString& line : desk1->send(QStringLiteral("handed")).text.split(u'\n'))
            if (line.startsWith(QLatin1String("open mailto:sara.lindqvist")))
                mail = line;
        QVERIFY2(mail.endsWith(QLatin1String("&Body=> Hello,%0D%0A> we will arrive at about nine in the evening.%0D%0A> Sara%0D%0A")),
                 qPrintable(mail));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Reservations");
        done();
    }
    // --- end the papers' third walk

    // Both desks end through their menus, with exit code 0.
    // --- text library paste and the Gantt plan's check-in menu
    // LINDQVIST's reservation in edit mode, its text page: the text-module button beside the
    // reservation text opens the text library of the house; the module's paste entry in the
    // list's menu puts it into the text, the library goes, and the save stores the text.
    void text_module_pasted_from_the_library()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("LINDQVIST")));
        DO(*desk1, send(QStringLiteral("tab Text")));
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, click(QStringLiteral("i_button_t")));
        SEES(*desk1, "form", "Text modules");
        SEES(*desk1, "text cmd1", "Paste");
        const drive_answer quiet = desk1->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Key"), QStringLiteral("QUIET"));
        QVERIFY2(quiet && quiet.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, send(QStringLiteral("rclickcell NelvGrid1 %1 Key").arg(quiet.text)));
        DO(*desk1, choose(QStringLiteral("Paste")));
        SEES(*desk1, "form", "Reservations");
        SEES(*desk1, "text i_text", "a quiet room away from the street");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT COUNT(*) FROM s_reser WHERE ident = ? AND text LIKE 'The guests ask for a quiet room%'"), "1",
               xbase::value(QStringLiteral("00100200000003001")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // BRANDT's bar on the Gantt plan: its menu's check-in sub-menu offers the check-in, and
    // never the web check-in that the other plans' menus offer.
    void gantt_checkin_menu_without_web_checkin()
    {
        NEEDS("gantt_plan_moves_extends_and_prints");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, send(QStringLiteral("tab Gantt plan")));
        SEES(*desk1, "columns Schedule", shown(0));
        const drive_answer bar = desk1->row_showing(QStringLiteral("Schedule"), shown(0), QStringLiteral("BRANDT"));
        QVERIFY2(bar && bar.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, send(QStringLiteral("rclickcell Schedule %1 %2").arg(bar.text, shown(1))));
        DO(*desk1, choose(QStringLiteral("Check-in state")));
        SEES(*desk1, "menu", "Checked in");
        const drive_answer entries = desk1->send(QStringLiteral("menu"));
        QVERIFY2(entries && !entries.text.contains(QLatin1String("Web check-in")), qPrintable(entries.text));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, send(QStringLiteral("tab Bed plan")));
        done();
    }
    // --- end text library paste and the Gantt plan's check-in menu

    // --- the administrator's tools and the synchronisation window
    // The supervisor (level 30) on a desk of its own, with no other window open: the tools of
    // the whole installation refuse to run beside other windows.
    void supervisor_desk_signs_on()
    {
        NEEDS("sign_on");
        admin_desk_ = std::make_unique<driven_desk>(hqdesk, demo->root(), QStringLiteral("supervisor's desk"));
        QVERIFY(admin_desk_->running());
        DO(*admin_desk_, sign_on(QStringLiteral("SUPERVISOR"), QLatin1String(demo_installation::password)));
        SEES_EXACTLY(*admin_desk_, "text user", "SUPERVISOR");
        done();
    }

    // Miscellaneous > Database maintenance: the dialog alone, its first action focused;
    // Escape closes it without running one.
    void database_maintenance_opened_and_closed()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Database maintenance")));
        SEES(d, "title", "Database maintenance");
        SEES(d, "text varidx", "Operational data");
        SEES(d, "focus", "varidx");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }

    // Miscellaneous > Reorganisation: the notice and the four cut-off dates, the first date
    // focused; Escape leaves without deleting (Enter would reorganise).
    void reorganisation_opened_and_closed()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Reorganisation")));
        SEES(d, "title", "Reorganisation");
        SEES(d, "text closeall", "runs over every house at once");
        SEES(d, "text reorg", "Reorganise");
        SEES(d, "focus", "i_date1");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }

    // Miscellaneous > Reservation repair: Enter shows the errors (the demo has none), the
    // message is taken with Enter, Escape closes the repair.
    void reservation_repair_finds_nothing()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Reservation repair")));
        SEES(d, "form", "Find Invalid Reservations");
        SEES(d, "text Nelvcmdbutton1", "Show Errors");
        SEES(d, "text cmdClose", "Close");
        SEES(d, "focus", "Nelvcmdbutton1");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "message", "No errors found. All resevations are valid!");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "form", "Find Invalid Reservations");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }

    // Miscellaneous > Command window: a statement typed and run with Enter, a form opened by
    // command (the reservations' update, which has no menu entry of its own), Escape closing
    // each.
    void command_window_opens_the_reservation_update()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Command window")));
        SEES(d, "form", "Command");
        SEES(d, "focus", "txtCommand");
        DO(d, type(QStringLiteral("DO FORM w_update")));
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "form", "Update Reservations");
        SEES(d, "text cmdRefresh", "Update");
        SEES(d, "text cmdClose", "Close");
        SEES(d, "text d_firm", "Main house");
        SEES(d, "focus", "i_org");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "form", "Command");
        SEES_EXACTLY(d, "text txtCommand", "");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }

    // The command window opens the copy of the databases to a MySQL server by its name: the
    // inputs with their defaults, the focus on the driver, Escape closes it.
    void command_window_opens_the_database_copy()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Command window")));
        SEES(d, "form", "Command");
        DO(d, type(QStringLiteral("DO FORM w_mysql")));
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "form", "Copy of the databases to a MySQL server");
        SEES(d, "focus", "i_driver");
        SEES(d, "text i_database", "data_shared");
        SEES(d, "text cmdExport", "Copy");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "form", "Command");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }

    // Miscellaneous > Automatic update: the group and its entries, Escape closes (Start would
    // fetch the packages).
    void automatic_update_opened_and_closed()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Automatic update")));
        SEES(d, "form", "Automatic update");
        SEES(d, "text in_cmdok", "Start");
        SEES(d, "focus", "i_aupd2");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }

    // Reservations > Internet synchronisation against the demo's channel server: Start by
    // Enter, the channels' bookings stored, Close by Enter.
    void internet_synchronisation_run()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        QProcess sim;
        QTemporaryDir certs;
        QVERIFY(fixtures::start_demo_channels(sim, QStringLiteral(HQ_CHANNELSIM), QStringLiteral(HQ_DEMO_CHANNELS),
                                              QStringLiteral(HQ_CHANNELSIM_CERT), demo->root(), certs.path()));
        const auto stop = qScopeGuard([&] {
            sim.terminate();
            sim.waitForFinished(5000);
        });
        DO(d, key(QStringLiteral("Alt+R")));
        DO(d, choose(QStringLiteral("Internet synchronisation")));
        SEES(d, "form", "Internet synchronisation");
        SEES(d, "text in_header", "Exchange bookings, availability and prices");
        SEES(d, "text in_cmdok", "Start");
        SEES(d, "text in_cmdcancel", "Cancel");
        SEES(d, "focus", "in_cmdok");
        DO(d, key(QStringLiteral("Return")));
        const drive_answer closing = d.wait_for(QStringLiteral("text in_cmdend"), QStringLiteral("Close"), 60000);
        QVERIFY2(bool(closing), qPrintable(d.report()));
        STORED("SELECT COUNT(*) FROM s_reser WHERE match2 = 'WEB-1001'", "1");
        DO(d, key(QStringLiteral("Return")));
        // the demo's channels are reached without TLS, which the run's warnings say
        SEES(d, "form", "Warnings");
        SEES(d, "text errorm", "OWN1: The connection to booking.harbour-hostel.example:80 is not encrypted");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }

    // Miscellaneous > Change log after the run: the log viewer with its search range, the
    // first date focused; Enter searches, the run's changes are listed, History shows the
    // chosen record's field history; Alt+I previews the report of the listed changes, Alt+P
    // asks before it prints (the machine has no printer: the question's preview); Escape
    // closes each.
    void change_log_and_field_history()
    {
        NEEDS("internet_synchronisation_run");
        driven_desk& d = *admin_desk_;
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Change log")));
        SEES(d, "form", "View Transaction Log");
        SEES(d, "text transactiondates", "Transaction Date Search Range");
        SEES(d, "text cmdSearchLog", "Search");
        SEES(d, "focus", "i_begindate");
        DO(d, key(QStringLiteral("Return")));
        const drive_answer rows = d.rows(QStringLiteral("grdLog"));
        QVERIFY2(rows && rows.text.toInt() > 0, qPrintable(d.report()));
        SEES(d, "form", QStringLiteral("%1 of ").arg(rows.text.toInt()));
        DO(d, click_cell(QStringLiteral("grdLog"), 0, QStringLiteral("Table")));
        DO(d, click(QStringLiteral("cmdHistory")));
        SEES(d, "title", "Field History");
        SEES(d, "text cmdViewFields", "View Fields");
        SEES(d, "text cmdClose", "Close");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "form", "View Transaction Log");
        DO(d, key(QStringLiteral("Alt+I")));
        SEES(d, "windows", "(output) *");
        SEES(d, "text page", "1");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "form", "View Transaction Log");
        DO(d, key(QStringLiteral("Alt+P")));
        SEES(d, "message", "Print the Transaction Log Report?");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "message", "No printer is set up on this computer");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "windows", "(output) *");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "form", "View Transaction Log");
        QVERIFY2(!d.send(QStringLiteral("windows")).text.contains(QLatin1String("(output)")), qPrintable(d.report()));
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        done();
    }
    // --- end the administrator's tools and the synchronisation window

    // --- the desk's texts
    // The guest file's roles read by name: ROSSI is guest and customer of the demo's stay
    // and of its booking 4.
    void guest_roles_named()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R G")));
        SEES(*desk1, "form", "Guests");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("ROSSI")));
        DO(*desk1, send(QStringLiteral("tab Notes and stays")));
        const drive_answer stay = desk1->row_showing(QStringLiteral("grid3"), QStringLiteral("Number"), QStringLiteral("901"));
        QVERIFY2(stay && stay.text.toInt() >= 0, qPrintable(desk1->report()));
        SEES_EXACTLY(*desk1, QStringLiteral("cell grid3 %1 Roles").arg(stay.text), "Guest and customer");
        const drive_answer booking = desk1->row_showing(QStringLiteral("grid3a"), QStringLiteral("Number"), QStringLiteral("4"));
        QVERIFY2(booking && booking.text.toInt() >= 0, qPrintable(desk1->report()));
        SEES_EXACTLY(*desk1, QStringLiteral("cell grid3a %1 Roles").arg(booking.text), "Guest and customer");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The inquiry list names OKAFOR's status by its text.
    void inquiry_status_named()
    {
        NEEDS("inquiry_recorded_and_answered_by_letter");
        DO(*desk1, key(QStringLiteral("Alt+R")));
        DO(*desk1, choose(QStringLiteral("Inquiries")));
        SEES(*desk1, "form", "Inquiries");
        DO(*desk1, send(QStringLiteral("tab List")));
        const drive_answer listed = desk1->row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Name"), QStringLiteral("Chidi Okafor"));
        QVERIFY2(listed && listed.text.toInt() >= 0, qPrintable(desk1->report()));
        SEES_EXACTLY(*desk1, QStringLiteral("cell NelvGrid1 %1 Status").arg(listed.text), "Has a reservation");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // MILLER's voucher: its day as the desk writes dates, and the programme page's day
    // headings in that format, each whole.
    void voucher_and_programme_days_in_the_desk_format()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R V")));
        SEES(*desk1, "form", "Voucher lookup");
        DO(*desk1, type(QStringLiteral("vx7k2")));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES_EXACTLY(*desk1, "text d_attrd", "Harbour boat trip");
        SEES_EXACTLY(*desk1, "text d_regdate", shown(1));
        DO(*desk1, click(QStringLiteral("cmdopenres")));
        SEES(*desk1, "text Nelvpageframe1", "Programme");
        SEES(*desk1, "text header2", shown(0) + u' ');
        SEES(*desk1, "text header3", shown(1) + u' ');
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, click(QStringLiteral("s_voucher")));  // the lookup, still open behind
        SEES(*desk1, "form", "Voucher lookup");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // A guest typed in whom the blacklist names: the alert shows the entry's description,
    // identity and warning apart and has the keys; Escape closes it and leaves the guest's edit as it was. Met again, the
    // clerk's Ctrl+S still saves the guest; the alert stays to be read until the form goes.
    void blacklist_alert_hands_the_keys_back()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+R G")));
        SEES(*desk1, "form", "Guests");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_name2");
        DO(*desk1, type(QStringLiteral("Grimm")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "windows", "(m_black)");
        SEES(*desk1, "text errorm", "Left without paying the bill of March 2026");
        // the entry's description and identity on lines of their own, labelled
        SEES(*desk1, "text errorm", "Description: Unpaid bill of March 2026");
        SEES(*desk1, "text errorm", "Identity: 246140028800000001001");
        DO(*desk1, key(QStringLiteral("Escape")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("windows"), QStringLiteral("(m_black)"), 500), qPrintable(desk1->report()));
        SEES(*desk1, "form", "Guests");
        SEES(*desk1, "text cmdAdd", "Save");
        SEES(*desk1, "focus", "i_firstname");
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, type(QStringLiteral("Jr")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "windows", "(m_black)");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT count(*) FROM s_guest WHERE name2 = ?"), "1", xbase::value(xbase::padr(QStringLiteral("Grimm"), 40)));
        SEES(*desk1, "windows", "(m_black)");
        DO(*desk1, key(QStringLiteral("Escape")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("windows"), QStringLiteral("(m_black)"), 500), qPrintable(desk1->report()));
        done();
    }
    // --- end the desk's texts

    // --- the desk's fourth walk: copies, cards, code lists, terms, two desks at one bed
    // OKAFOR's key cards (not checked in, arriving days ahead) open at the arrival: the
    // card read back on the simulator starts on the arrival day at the house's check-in
    // time, shown as the desk shows dates, month first.
    void walk_key_card_opens_at_the_arrival()
    {
        NEEDS("sign_on");
        const QStringList stay = demo->rows(QStringLiteral("SELECT p.arrival, p.checkio FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident "
                                                           "WHERE r.match1 LIKE 'OKAFOR%' ORDER BY r.ident"));
        QVERIFY(!stay.isEmpty());
        QVERIFY2(stay[0].section(u' ', 2).isEmpty(), qPrintable(stay[0]));  // not checked in
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("OKAFOR")));
        DO(*desk1, click(QStringLiteral("cmdcards")));
        SEES(*desk1, "form", "Key cards @Harbour Hostel");
        SEES_EXACTLY(*desk1, "text cards_o", "1");
        DO(*desk1, click(QStringLiteral("cmd4")));
        const drive_answer written = desk1->wait_for(QStringLiteral("text cards_i"), QStringLiteral("1"), 20000, true);
        QVERIFY2(bool(written), qPrintable(desk1->report()));
        DO(*desk1, click(QStringLiteral("cmd2")));
        const drive_answer read = desk1->wait_for(QStringLiteral("windows"), QStringLiteral("Card Information"), 20000);
        QVERIFY2(bool(read), qPrintable(desk1->report()));
        SEES(*desk1, "text errorm", QStringLiteral("Start:  ") + stay[0].left(10) + QStringLiteral(" 14:00"));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Copy on the reservation list copies OKAFOR's reservation (it opened the key cards): a
    // new reservation in add mode with the guest, stay and room, no guest question; saved, it
    // is stored beside the original with its room booking, not checked in.
    void walk_reservation_copied_by_its_copy_button()
    {
        NEEDS("sign_on");
        const QString heads = QStringLiteral("SELECT count(*) FROM s_reser WHERE match1 LIKE 'OKAFOR%'");
        const QString rooms = QStringLiteral("SELECT count(*) FROM s_reser_hq h JOIN s_reser r ON r.ident = h.ident "
                                             "WHERE r.match1 LIKE 'OKAFOR%'");
        const int before = demo->rows(heads).value(0).toInt(), booked = demo->rows(rooms).value(0).toInt();
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("OKAFOR")));
        SEES_EXACTLY(*desk1, "text cmdCopy", "Copy");
        DO(*desk1, click(QStringLiteral("cmdCopy")));
        SEES(*desk1, "text cmdAdd", "Save");
        QVERIFY2(!desk1->wait_for(QStringLiteral("windows"), QStringLiteral("Guest of the new reservation"), 300), qPrintable(desk1->report()));
        SEES(*desk1, "text d_name2", "Okafor");
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        QCOMPARE(demo->rows(heads).value(0).toInt(), before + 1);
        QCOMPARE(demo->rows(rooms).value(0).toInt(), booked + 1);
        STORED(QStringLiteral("SELECT count(*) FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident "
                              "WHERE r.match1 LIKE 'OKAFOR%' AND p.checkio <> ' '"), "0");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The meal components' list shows each component's description, of the desk's house (the
    // bar names the hostel).
    void walk_meal_components_with_their_descriptions()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Meal components")));
        SEES(*desk1, "form", "Meal components @Harbour Hostel");
        SEES(*desk1, "text cmdFirm", "001/002");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Comp.", "BRK");
        SEES_EXACTLY(*desk1, "cell NelvGrid1 0 Description", "Breakfast");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The spreadsheet guest import starts on the guest file of the desk's house, the hostel.
    void walk_spreadsheet_import_on_the_desks_house()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+M S")));
        SEES(*desk1, "form", "Spreadsheet guest import");
        SEES_EXACTLY(*desk1, "text i_org", "001");
        SEES_EXACTLY(*desk1, "text i_firm", "002");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The hostel has a supplier of its own: its number typed on a supplier invoice brings
    // its name.
    void walk_hostel_supplier_picked()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+C")));
        DO(*desk1, choose(QStringLiteral("Accounting transactions")));
        SEES(*desk1, "form", "Accounting transactions @Harbour Hostel");
        DO(*desk1, type(QStringLiteral("6")));
        SEES(*desk1, "text d_atransact", "Supplier invoice");
        DO(*desk1, click(QStringLiteral("i_suppli")));
        DO(*desk1, type(QStringLiteral("1000")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_jbtext", "Quayside Linen Service");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // A guest report definition DEMO may run but not edit (levels 10 and 90): after the
    // editable GUESTS, its Edit shows disabled, and Run stays.
    void walk_report_definition_only_run()
    {
        NEEDS("sign_on");
        const QString levels = QStringLiteral("UPDATE r_guest SET seclevel1 = ?, seclevel2 = ? WHERE repident LIKE 'STAYS%'");
        QCOMPARE(demo->execute(levels, {xbase::value(QStringLiteral("10")), xbase::value(QStringLiteral("90"))}), 1LL);
        const auto restore = qScopeGuard([&] { demo->execute(levels, {xbase::value(QStringLiteral("  ")), xbase::value(QStringLiteral("  "))}); });
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Guest report")));
        SEES(*desk1, "form", "Guest report");
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Key"), QStringLiteral("GUESTS")));
        SEES(*desk1, "state cmdEdit", "enabled");
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Key"), QStringLiteral("STAYS")));
        SEES(*desk1, "state cmdEdit", "disabled");
        SEES(*desk1, "state cmd1", "enabled");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // OKAFOR's terms in edit mode: a cancellation stage of 150 % is refused ("Please check")
    // and 100 % is taken, typed whole; deposit 2's amount alone leaves it unlocked, its due
    // date locks it; deposit 1's date typed and cleared leaves its lock as it was. Undo
    // leaves the stored terms as they were.
    void walk_terms_percent_and_deposit_lock()
    {
        NEEDS("sign_on");
        const QString terms = QStringLiteral("SELECT cancelp2, pinad2, pinad2l FROM s_reser WHERE match1 LIKE 'OKAFOR%' ORDER BY ident");
        const QString before = demo->rows(terms).value(0);
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("OKAFOR")));
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, send(QStringLiteral("tab Terms")));
        DO(*desk1, click(QStringLiteral("i_cancelp2")));
        DO(*desk1, type_over(QStringLiteral("150")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "windows", "Please check");
        SEES(*desk1, "focus", "i_cancelp2");
        DO(*desk1, type_over(QStringLiteral("100")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES_EXACTLY(*desk1, "text i_cancelp2", "100%");
        DO(*desk1, click(QStringLiteral("i_pinad2")));
        DO(*desk1, type_over(QStringLiteral("80")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "state i_pinad2l", "unchecked");
        DO(*desk1, click(QStringLiteral("i_pinad2d")));
        DO(*desk1, type(shown(-2)));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "state i_pinad2l", "checked");
        // deposit 1's due date typed and cleared again: its lock stays as it was read
        const drive_answer lock1 = desk1->state(QStringLiteral("i_pinad1l"));
        QVERIFY2(bool(lock1), qPrintable(desk1->report()));
        DO(*desk1, click(QStringLiteral("i_pinad1d")));
        DO(*desk1, type_over(shown(-3)));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("i_pinad1d")));
        DO(*desk1, key(QStringLiteral("Ctrl+A Delete Tab")));
        SEES_EXACTLY(*desk1, "state i_pinad1l", lock1.text.trimmed());
        DO(*desk1, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk1->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk1, click(QStringLiteral("command1")));
        SEES(*desk1, "text cmdAdd", "Add");
        QCOMPARE(demo->rows(terms).value(0), before);
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Another program stores ROSSI's street while the clerk edits the first name: the save
    // asks what to do ("Changed meanwhile"); Save mine writes the first name and keeps the
    // other program's street.
    void walk_save_meets_another_programs_change()
    {
        NEEDS("sign_on");
        const xbase::value rossi(xbase::padl(QStringLiteral("4"), 10));
        const QString street = demo->rows(QStringLiteral("SELECT street FROM s_guest WHERE guest = ?"), {rossi}).value(0);
        DO(*desk1, key(QStringLiteral("Alt+R G")));
        SEES(*desk1, "form", "Guests");
        DO(*desk1, send(QStringLiteral("tab List")));
        DO(*desk1, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Match code"), QStringLiteral("ROSSI")));
        DO(*desk1, click(QStringLiteral("cmdEdit")));
        SEES(*desk1, "text cmdAdd", "Save");
        DO(*desk1, send(QStringLiteral("tab Address")));
        DO(*desk1, click(QStringLiteral("i_firstname")));
        DO(*desk1, type_over(QStringLiteral("Giulia")));
        DO(*desk1, key(QStringLiteral("Tab")));
        QCOMPARE(demo->execute(QStringLiteral("UPDATE s_guest SET street = ? WHERE guest = ?"),
                               {xbase::value(QStringLiteral("Via Nuova 1")), rossi}),
                 1LL);
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "message", "Another user or program changed this record");
        DO(*desk1, click(QStringLiteral("command1")));  // Save mine
        SEES(*desk1, "text cmdAdd", "Add");
        STORED(QStringLiteral("SELECT firstname, street FROM s_guest WHERE guest = ?"), "Giulia Via Nuova 1", rossi);
        demo->execute(QStringLiteral("UPDATE s_guest SET street = ? WHERE guest = ?"), {xbase::value(street), rossi});
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // Two desks book for the same quiet night. The first desk's room grid shows P2's two
    // beds free; the second desk takes them both and saves; entering its grid again, the
    // first desk counts anew and "+" on P2 is refused at once ("P2: 0"), not first at the
    // save. The first desk gives its booking up.
    void walk_room_grid_counts_another_desks_booking_again()
    {
        NEEDS("second_desk_signs_on");
        for (driven_desk* d : {desk1.get(), desk2.get()}) {
            DO(*d, key(QStringLiteral("Alt+R N")));
            SEES(*d, "form", "Reservations @Harbour Hostel");
            QVERIFY2(add_without_guest(*d), qPrintable(d->report()));
            DO(*d, click(QStringLiteral("i_guest_r")));
            DO(*d, type(QStringLiteral("4")));
            DO(*d, key(QStringLiteral("Tab")));
            SEES(*d, "text d_name2", "Rossi");
            DO(*d, click(QStringLiteral("i_arrival")));
            DO(*d, type(shown(20)));
            DO(*d, click(QStringLiteral("i_nights")));
            DO(*d, type_over(QStringLiteral("1")));
            DO(*d, click(QStringLiteral("i_number")));
            DO(*d, type_over(QStringLiteral("2")));
            DO(*d, key(QStringLiteral("Tab")));
            DO(*d, send(QStringLiteral("tab Rooms and beds")));
            SEES(*d, "text Nelvpageframe1", "Rooms and beds");
        }
        const auto p2_of = [](driven_desk& d) { return d.row_showing(QStringLiteral("i_roomgrid"), QStringLiteral("Room"), QStringLiteral("P2")).text.toInt(); };
        const int first = p2_of(*desk1), second = p2_of(*desk2);
        QVERIFY2(first >= 0 && second >= 0, qPrintable(desk1->report() + desk2->report()));
        const QString free = QStringLiteral("cell i_roomgrid %1 Free").arg(first);
        SEES_EXACTLY(*desk1, free, "2");
        DO(*desk2, click_cell(QStringLiteral("i_roomgrid"), second, QStringLiteral("Room"), true));
        SEES_EXACTLY(*desk2, "text d_bedsbooked", "2");
        DO(*desk2, key(QStringLiteral("Ctrl+S")));
        SEES(*desk2, "text cmdAdd", "Add");
        DO(*desk1, click_cell(QStringLiteral("i_roomgrid"), first, QStringLiteral("Room")));
        DO(*desk1, click_cell(QStringLiteral("i_roomgrid"), first, QStringLiteral("+")));
        SEES(*desk1, "message", "P2: 0");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES_EXACTLY(*desk1, "text d_bedsbooked", "");  // none booked
        DO(*desk1, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk1->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk1, click(QStringLiteral("command1")));
        SEES(*desk1, "text cmdAdd", "Add");
        for (driven_desk* d : {desk1.get(), desk2.get()})
            DO(*d, key(QStringLiteral("Escape")));
        done();
    }
    // ROSSI's one night from yesterday, checked in and billed, departs today, after the
    // house's check-out time; the second desk holds it in edit. Today's departures, one
    // night: "Check out all listed guests" leaves it in and the box says which stay and why,
    // headed "Batch Check Out".
    void walk_batch_check_out_names_the_stay_it_left()
    {
        NEEDS("second_desk_signs_on");
        const QString format = QStringLiteral("MM/dd/yyyy");
        const QDate today = QDate::currentDate();
        const QStringList before = demo->rows(QStringLiteral("SELECT ident FROM s_reser"));
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        QVERIFY2(add_without_guest(*desk1), qPrintable(desk1->report()));
        DO(*desk1, click(QStringLiteral("i_guest_r")));
        DO(*desk1, type(QStringLiteral("4")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text d_name2", "Rossi");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type(today.addDays(-1).toString(format)));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("1")));
        DO(*desk1, click(QStringLiteral("i_number")));
        DO(*desk1, type_over(QStringLiteral("1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "text i_departure", today.toString(format));
        DO(*desk1, key(QStringLiteral("Ctrl+S")));
        SEES(*desk1, "text cmdAdd", "Add");
        QStringList made = demo->rows(QStringLiteral("SELECT ident FROM s_reser"));
        for (const QString& i : before)
            made.removeOne(i);
        QCOMPARE(made.size(), 1);
        const xbase::value ident(xbase::padr(made[0], 17));
        const QString reg = demo->rows(QStringLiteral("SELECT reg FROM s_reser WHERE ident = ?"), {ident}).value(0);
        // checked in and billed as the desk would have them; the check-out time passed
        const QString house = QStringLiteral(" WHERE org = '001' AND firm = '002'");
        const QString checkout = demo->rows(QStringLiteral("SELECT checkouth, checkoutm FROM s_firm") + house).value(0);
        QCOMPARE(demo->execute(QStringLiteral("UPDATE s_firm SET checkouth = 0, checkoutm = 0") + house), 1LL);
        const auto restore = qScopeGuard([&] {
            demo->execute(QStringLiteral("UPDATE s_firm SET checkouth = ?, checkoutm = ?") + house,
                          {xbase::value(xbase::decimal(checkout.section(u' ', 0, 0).toInt())),
                           xbase::value(xbase::decimal(checkout.section(u' ', 1, 1).toInt()))});
        });
        QCOMPARE(demo->execute(QStringLiteral("UPDATE s_reser_p SET checkio = '1' WHERE ident = ?"), {ident}), 1LL);
        QCOMPARE(demo->execute(QStringLiteral("UPDATE s_reser SET billed = 'X' WHERE ident = ?"), {ident}), 1LL);
        // the second desk edits it
        DO(*desk2, key(QStringLiteral("Alt+R N")));
        SEES(*desk2, "form", "Reservations @Harbour Hostel");
        DO(*desk2, click_row_showing(QStringLiteral("NelvGrid1"), QStringLiteral("Number"), reg));
        DO(*desk2, click(QStringLiteral("cmdEdit")));
        SEES(*desk2, "text cmdAdd", "Save");
        // today's departures on the first desk
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(today.toString(format)));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("1")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown Ctrl+PgDown")));
        const QString list = QStringLiteral("a_calendar09");
        SEES(*desk1, QStringLiteral("columns ") + list, "Guest / reservation");
        const drive_answer row = desk1->row_showing(list, QStringLiteral("Guest / reservation"), QStringLiteral("ROSSI"));
        QVERIFY2(row && row.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, click_cell(list, row.text.toInt(), QStringLiteral("Bill")));
        DO(*desk1, key(QStringLiteral("Left Space")));
        SEES(*desk1, "menu", "Check out all listed guests");
        DO(*desk1, choose(QStringLiteral("Check out all listed guests")));
        SEES(*desk1, "message", "Check out every listed guest");
        DO(*desk1, click(QStringLiteral("command1")));
        // the hidden reservation form could not take the stay
        const drive_answer held = desk1->wait_for(QStringLiteral("message"), QStringLiteral("could not be opened"), 30000);
        QVERIFY2(bool(held), qPrintable(desk1->report()));
        DO(*desk1, key(QStringLiteral("Return")));
        SEES(*desk1, "title", "Batch Check Out");
        SEES(*desk1, "message", "These guests were not checked out:");
        SEES(*desk1, "message", "ROSSI");
        DO(*desk1, key(QStringLiteral("Return")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("message"), QString(), 500), qPrintable(desk1->report()));
        STORED(QStringLiteral("SELECT checkio FROM s_reser_p WHERE ident = ?"), "1", ident);
        DO(*desk2, click(QStringLiteral("cmdEdit")));  // Undo
        SEES(*desk2, "text cmdAdd", "Add");
        // the second desk let go: the same batch checks the stay out (8), with no word
        const drive_answer again = desk1->row_showing(list, QStringLiteral("Guest / reservation"), QStringLiteral("ROSSI"));
        QVERIFY2(again && again.text.toInt() >= 0, qPrintable(desk1->report()));
        DO(*desk1, click_cell(list, again.text.toInt(), QStringLiteral("Bill")));
        DO(*desk1, key(QStringLiteral("Left Space")));
        SEES(*desk1, "menu", "Check out all listed guests");
        DO(*desk1, choose(QStringLiteral("Check out all listed guests")));
        SEES(*desk1, "message", "Check out every listed guest");
        DO(*desk1, click(QStringLiteral("command1")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("message"), QString(), 3000), qPrintable(desk1->report()));
        STORED(QStringLiteral("SELECT checkio FROM s_reser_p WHERE ident = ?"), "8", ident);
        for (driven_desk* d : {desk1.get(), desk2.get()})
            DO(*d, key(QStringLiteral("Escape")));
        done();
    }
    // --- end the desk's fourth walk

    // --- the desk's fifth walk: the plan's place, a list's order, code lists and prices
    // The room plan opens in the middle of the main window at its own size, the same each
    // time, also when the reservation form was opened before it.
    void walk_plan_opens_in_the_middle_each_time()
    {
        NEEDS("sign_on");
        QStringList places;
        for (int k = 0; k < 2; ++k) {
            if (k == 1) {
                DO(*desk1, key(QStringLiteral("Alt+R N")));
                SEES(*desk1, "form", "Reservations @Harbour Hostel");
            }
            DO(*desk1, key(QStringLiteral("F5")));
            SEES(*desk1, "form", "Room plan");
            const drive_answer place = desk1->send(QStringLiteral("place"));
            QVERIFY2(bool(place), qPrintable(desk1->report()));
            places << place.text.trimmed();
            // "x y w h in aw ah": centred where it fits
            const QStringList v = place.text.split(u' ', Qt::SkipEmptyParts);
            QCOMPARE(v.size(), 7);
            const int x = v[0].toInt(), y = v[1].toInt(), w = v[2].toInt(), h = v[3].toInt(), aw = v[5].toInt(), ah = v[6].toInt();
            QVERIFY2(w > 0 && h > 0, qPrintable(place.text));
            if (w < aw)
                QVERIFY2(qAbs(x - (aw - w) / 2) <= 2, qPrintable(place.text));
            if (h < ah)
                QVERIFY2(qAbs(y - (ah - h) / 2) <= 2, qPrintable(place.text));
        }
        QCOMPARE(places[1], places[0]);
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The departures of the demo's first ten days in the order of their departure: a stay
    // made current below the first stays current through a refresh.
    void walk_departures_by_date_keep_their_row_at_a_refresh()
    {
        NEEDS("walk_extension_keeps_the_stays_colours");
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(shown(0)));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("10")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, key(QStringLiteral("Ctrl+PgDown Ctrl+PgDown")));
        const QString list = QStringLiteral("a_calendar09");
        SEES(*desk1, QStringLiteral("columns ") + list, "Guest / reservation");
        QVERIFY2(desk1->rows(list).text.toInt() >= 2, qPrintable(desk1->report()));
        DO(*desk1, click(QStringLiteral("cmdorder")));
        SEES(*desk1, "menu", "Order by departure");
        DO(*desk1, choose(QStringLiteral("Order by departure")));
        DO(*desk1, click_cell(list, 1, QStringLiteral("Bill")));
        SEES_EXACTLY(*desk1, QStringLiteral("current ") + list, "1");
        const QString guest = desk1->cell(list, 1, QStringLiteral("Guest / reservation")).text;
        QVERIFY2(!guest.trimmed().isEmpty(), qPrintable(desk1->report()));
        DO(*desk1, click(QStringLiteral("cmdrf")));
        SEES_EXACTLY(*desk1, QStringLiteral("current ") + list, "1");
        SEES_EXACTLY(*desk1, QStringLiteral("cell %1 1 Guest / reservation").arg(list), guest.trimmed());
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The board types open on the desk's house (its bar names the hostel); a dated price typed for a day the calendar
    // does not have is refused ("Please check", the box keeps the keys) and nothing is stored.
    void walk_board_types_and_a_price_day_of_no_calendar()
    {
        NEEDS("sign_on");
        DO(*desk1, key(QStringLiteral("Alt+D")));
        DO(*desk1, choose(QStringLiteral("Board types")));
        SEES(*desk1, "form", "Board types @Harbour Hostel");
        SEES(*desk1, "text cmdFirm", "001/002");
        DO(*desk1, key(QStringLiteral("Escape")));
        const QString prices = QStringLiteral("SELECT count(*) FROM s_pricelist");
        const QString before = demo->rows(prices).join(u'|');
        DO(*desk1, key(QStringLiteral("Alt+D P")));
        SEES(*desk1, "form", "Dated prices");
        DO(*desk1, click(QStringLiteral("cmdAdd")));
        SEES(*desk1, "focus", "i_article");
        DO(*desk1, type(QStringLiteral("BREAKF")));
        DO(*desk1, key(QStringLiteral("Tab Tab")));
        SEES(*desk1, "focus", "i_pricedate");
        DO(*desk1, type_over(QStringLiteral("02/30/2031")));
        DO(*desk1, key(QStringLiteral("Tab")));
        SEES(*desk1, "windows", "Please check");
        SEES(*desk1, "focus", "i_pricedate");
        DO(*desk1, click(QStringLiteral("cmdEdit")));  // Undo
        if (desk1->wait_for(QStringLiteral("message"), QString(), 1000))
            DO(*desk1, click(QStringLiteral("command1")));
        SEES(*desk1, "text cmdAdd", "Add");
        QCOMPARE(demo->rows(prices).join(u'|'), before);
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The journal by accounts with the cash account chosen in the list and Enter pressed at
    // once, the list still holding the focus: the print (the preview the desk takes without a
    // printer) holds that account's payments alone.
    void walk_report_list_choice_printed_at_once()
    {
        NEEDS("papers_journals_by_accounts_and_with_a_filter");
        const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Journal and cash reports")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, click(QStringLiteral("i_jreportr")));
        DO(*desk1, type_over(QStringLiteral("02")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click_row_showing(QStringLiteral("i_selitems"), QStringLiteral("1"), QStringLiteral("Cash in hand")));
        SEES(*desk1, "focus", "i_selitems");
        DO(*desk1, key(QStringLiteral("Return")));
        if (desk1->wait_for(QStringLiteral("message"), QStringLiteral("No printer is set up on this computer"), 1500))
            DO(*desk1, key(QStringLiteral("Return")));  // the preview
        SEES(*desk1, "paper", "Account 1000");
        const QString paper = desk1->send(QStringLiteral("paper")).text;
        QVERIFY2(paper.contains(QLatin1String("Paid CASH")) && !paper.contains(QLatin1String("COFFEE")), qPrintable(paper));
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // The journal with a filter whose layout is not in the installation's reports folder:
    // the preview says which layout is missing and shows no paper; back in its place, the
    // layout previews again.
    void walk_report_without_its_layout_says_so()
    {
        NEEDS("papers_journals_by_accounts_and_with_a_filter");
        const auto tidy = qScopeGuard([this] { close_previews(*desk1); });
        const QString layout = QDir(demo->root()).filePath(QStringLiteral("reports/r_journalf.hqr"));
        const QString away = layout + QStringLiteral(".away");
        QVERIFY2(QFile::rename(layout, away), qPrintable(layout));
        auto back = qScopeGuard([&] { QFile::rename(away, layout); });
        DO(*desk1, key(QStringLiteral("Alt+V")));
        DO(*desk1, choose(QStringLiteral("Journal and cash reports")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, click(QStringLiteral("i_jreportr")));
        DO(*desk1, type_over(QStringLiteral("03")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "message", "The list layout was not found: r_journalf.hqr");
        DO(*desk1, key(QStringLiteral("Return")));
        QVERIFY2(!desk1->wait_for(QStringLiteral("windows"), QStringLiteral("(output)"), 500), qPrintable(desk1->report()));
        back.dismiss();
        QVERIFY(QFile::rename(away, layout));
        DO(*desk1, click(QStringLiteral("cmdPreview")));
        SEES(*desk1, "paper", "Paid CASH");
        DO(*desk1, key(QStringLiteral("Escape")));
        SEES(*desk1, "form", "Journal reports");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // A quick reservation made from a free bed of the plan, no group chosen, and saved at once
    // with Ctrl+Enter (the reservation form saves it unseen): the bed is booked for the guest
    // the dialog showed, the plan shows the guest in it, and the reservation form, opened after
    // it, browses with the stay's inputs closed.
    void walk_quick_reservation_saved_from_the_plan()
    {
        NEEDS("walk_plan_quick_reservation_on_a_double_click");
        // the period from the night before, whatever the day is
        QVERIFY2(plan_from_the_night_before(*desk1), qPrintable(desk1->report()));
        const QString day = shown(2);
        const int free = free_bed_of_d2(*desk1, day);
        QVERIFY2(free >= 0, qPrintable(desk1->report()));
        const auto count = [this](const char* table) {
            return demo->rows(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).join(u'|').toInt();
        };
        const int heads = count("s_reser"), rooms = count("s_reser_hq");
        QVERIFY2(quick_reservation_saved(*desk1, free, day, QStringLiteral("2"), QStringLiteral("OKAFOR")), qPrintable(desk1->report()));
        QCOMPARE(count("s_reser"), heads + 1);
        QCOMPARE(count("s_reser_hq"), rooms + 1);  // the bed, with the one guest the dialog showed
        DO(*desk1, key(QStringLiteral("Alt+R N")));
        SEES(*desk1, "form", "Reservations @Harbour Hostel");
        SEES(*desk1, "text cmdAdd", "Add");
        DO(*desk1, send(QStringLiteral("tab Stay")));
        SEES_EXACTLY(*desk1, "state i_nights", "disabled");
        SEES_EXACTLY(*desk1, "state i_arrival", "disabled");
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // A second quick reservation in the same dorm a week on, saved at once as the first: the
    // reservation form the first left hidden books the one bed the dialog asked for, on its
    // own nights, the first reservation's beds left as they were.
    void walk_second_quick_reservation_in_the_same_room()
    {
        NEEDS("walk_quick_reservation_saved_from_the_plan");
        QVERIFY2(plan_from_the_night_before(*desk1), qPrintable(desk1->report()));
        const QString day = shown(9);
        const int free = free_bed_of_d2(*desk1, day);
        QVERIFY2(free >= 0, qPrintable(desk1->report()));
        const QString beds = QStringLiteral("SELECT count(*), sum(beds) FROM s_reser_hq WHERE trim(room) = 'D2'");
        const QStringList before = demo->rows(beds);
        QCOMPARE(before.size(), 1);
        const QStringList was = before[0].split(u' ');
        QVERIFY2(quick_reservation_saved(*desk1, free, day, QStringLiteral("4"), QStringLiteral("ROSSI")), qPrintable(desk1->report()));
        const QStringList after = demo->rows(beds);
        QCOMPARE(after.size(), 1);
        const QStringList now = after[0].split(u' ');
        QCOMPARE(now.value(0).toInt(), was.value(0).toInt() + 1);
        QCOMPARE(now.value(1).toDouble(), was.value(1).toDouble() + 1);
        done();
    }
    // A public guarantee code whose rate code takes 0 % off every day and 20 % on Sundays,
    // as another program stores them: the room plan's price page prices the dorm bed at its
    // standard price on the weekdays and at 80 % of it on the Sunday.
    void walk_rate_plan_of_value_0_keeps_the_standard_price()
    {
        NEEDS("sign_on");
        const auto gone = qScopeGuard([this] {
            demo->execute(QStringLiteral("DELETE FROM c_code WHERE field = 'guarantee' AND code = 'RATE0'"));
            demo->execute(QStringLiteral("DELETE FROM s_guest_p WHERE guest = ?"), {xbase::value(xbase::padr(QStringLiteral("X$ZERO"), 10))});
        });
        QString control(254, u' ');
        control.replace(54, 4, QStringLiteral("ZERO"));
        QString problem;
        QVERIFY2(demo->append(QStringLiteral("c_code"), {{QStringLiteral("field"), xbase::value(QStringLiteral("guarantee"))},
                                                         {QStringLiteral("code"), xbase::value(QStringLiteral("RATE0"))},
                                                         {QStringLiteral("control"), xbase::value(control)},
                                                         {QStringLiteral("public"), xbase::value(QStringLiteral("Y"))}},
                              problem),
                 qPrintable(problem));
        QVERIFY2(demo->append(QStringLiteral("s_guest_p"), {{QStringLiteral("org"), xbase::value(QStringLiteral("001"))},
                                                            {QStringLiteral("firm"), xbase::value(QStringLiteral("002"))},
                                                            {QStringLiteral("orgc"), xbase::value(QStringLiteral("001"))},
                                                            {QStringLiteral("firmc"), xbase::value(QStringLiteral("002"))},
                                                            {QStringLiteral("guest"), xbase::value(QStringLiteral("X$ZERO"))},
                                                            {QStringLiteral("article"), xbase::value(QStringLiteral("BED8"))},
                                                            {QStringLiteral("pricedate"), xbase::value(on(-400))},
                                                            {QStringLiteral("jdiscount"), xbase::value(xbase::decimal(0))},
                                                            {QStringLiteral("jdis7"), xbase::value(xbase::decimal(20))},
                                                            {QStringLiteral("guestpr"), xbase::value(QStringLiteral("%"))}},
                              problem),
                 qPrintable(problem));
        DO(*desk1, key(QStringLiteral("F5")));
        SEES(*desk1, "form", "Room plan");
        DO(*desk1, click(QStringLiteral("i_arrival")));
        DO(*desk1, type_over(shown(0)));
        DO(*desk1, click(QStringLiteral("i_nights")));
        DO(*desk1, type_over(QStringLiteral("7")));
        DO(*desk1, key(QStringLiteral("Tab")));
        DO(*desk1, send(QStringLiteral("tab Price plan")));
        const QString page = QStringLiteral("a_calendar18/grid");
        SEES(*desk1, QStringLiteral("columns ") + page, shown(0));
        const drive_answer head = desk1->row_showing(page, QStringLiteral("0"), QStringLiteral("RATE0"));
        QVERIFY2(head && head.text.toInt() >= 0, qPrintable(desk1->send(QStringLiteral("columns ") + page).text + u'\n' + desk1->report()));
        int bed = -1;
        for (int r = head.text.toInt() + 1; r < head.text.toInt() + 20 && bed < 0; ++r)
            if (desk1->cell(page, r, QStringLiteral("0")).text.contains(QLatin1String("BED8(")))
                bed = r;
        QVERIFY2(bed >= 0, qPrintable(desk1->report()));
        // each day's standard price is the one in force (a road before typed one of its own)
        for (int d = 0; d < 7; ++d) {
            const QString standard = demo->rows(QStringLiteral("SELECT pricea FROM s_pricelist WHERE org = '001' AND firm = '002' AND article = ? "
                                                               "AND pricedate <= ? ORDER BY pricedate DESC LIMIT 1"),
                                                {xbase::value(xbase::padr(QStringLiteral("BED8"), 8)), xbase::value(on(d))})
                                         .value(0);
            const double sunday = qRound(standard.toDouble() * 80.0) / 100.0;
            const QString expected = on(d).to_qdate().dayOfWeek() == 7 ? QString::number(sunday, 'f', 2) : standard;
            QVERIFY2(!standard.isEmpty(), qPrintable(shown(d)));
            SEES_EXACTLY(*desk1, QStringLiteral("cell %1 %2 %3").arg(page).arg(bed).arg(shown(d)), expected);
        }
        DO(*desk1, key(QStringLiteral("Escape")));
        done();
    }
    // --- end the desk's fifth walk

    // --- the Orka migration replaces the house's reservations and takes their tables alone:
    // the supervisor runs it last, after the other desks have ended their day
    // Miscellaneous > the takeover of another program's export files: the supervisor copies
    // a small Orka export into the folder orka, leaves the rooms and meeting rooms (the other
    // desks have them open) and converts the guests and their contact person (one whose
    // master is missing passed over); both report files open, and the guests stand from 3000
    // on beside the house's own, which stay.
    void orka_migration_from_the_menu()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        using orka_fixture::cols;
        orka_fixture::write_tra(demo->root(), QStringLiteral("0001.tra"),
                                {cols({{"A", QStringLiteral("Krüger, Paul")}, {"C", QStringLiteral("Kiel")}, {"D", QStringLiteral("24103")},
                                       {"H", QStringLiteral("1")}, {"M", QStringLiteral("0000000001")}, {"Z", QStringLiteral("2")}}),
                                 cols({{"A", QStringLiteral("Segelclub Nord")}, {"B", QStringLiteral("Hansen")}, {"F", QStringLiteral("Vorstand")},
                                       {"M", QStringLiteral("0000000002")}})});
        orka_fixture::write_tra(demo->root(), QStringLiteral("0308.tra"),
                                {cols({{"A", QStringLiteral("K1")}, {"J", QStringLiteral("Hansen")}, {"U", QStringLiteral("Ole")},
                                       {"R", QStringLiteral("0000000002")}}),
                                 cols({{"A", QStringLiteral("K2")}, {"J", QStringLiteral("Ohne")}, {"R", QStringLiteral("0000000077")}})});
        // a reservation of the first guest in dormitory D1, with a breakfast the code list maps
        orka_fixture::write_tra(demo->root(), QStringLiteral("0100.tra"),
                                {cols({{"A", QStringLiteral("1")}, {"B", QStringLiteral("4711")}, {"C", QStringLiteral("Krüger")},
                                       {"G", QStringLiteral("orka")}, {"H", QStringLiteral("B")}, {"O", QStringLiteral("0000000001")}})},
                                false);
        orka_fixture::write_tra(demo->root(), QStringLiteral("0112.tra"),
                                {cols({{"A", QStringLiteral("12.06.2030")}, {"B", QStringLiteral("14.06.2030")}, {"F", QStringLiteral("4711")},
                                       {"G", QStringLiteral("1")}, {"AN", QStringLiteral("1")}})},
                                false);
        orka_fixture::write_tra(demo->root(), QStringLiteral("0107.tra"),
                                {cols({{"A", QStringLiteral("D1")}, {"D", QStringLiteral("00004711")}, {"E", QStringLiteral("12.06.2030")},
                                       {"F", QStringLiteral("14.06.2030")}, {"G", QStringLiteral("1")}, {"I", QStringLiteral("1")},
                                       {"R", QStringLiteral("00:00:00")}})},
                                false);
        orka_fixture::write_tra(demo->root(), QStringLiteral("0104.tra"),
                                {cols({{"A", QStringLiteral("4711")}, {"B", QStringLiteral("1.518")}, {"C", QStringLiteral("1")},
                                       {"D", QStringLiteral("6,50")}, {"H", QStringLiteral("13.06.2030")}, {"K", QStringLiteral("1")},
                                       {"Q", QStringLiteral("6,50")}, {"S", QStringLiteral("1")}})},
                                false);
        orka_fixture::write_tra(demo->root(), QStringLiteral("0003.tra"), {cols({{"A", QStringLiteral("1.518")}, {"C", QStringLiteral("Frühstück")}})},
                                false);
        orka_fixture::write_tra(demo->root(), QStringLiteral("0111.tra"), {}, false);
        orka_fixture::write_tra(demo->root(), QStringLiteral("0050.tra"), {});
        // the reservation tables are taken alone: the other desks have ended their day
        for (auto* desk : {&desk2, &desk1})
            if (*desk) {
                QVERIFY2((*desk)->exit_through_menu(), qPrintable((*desk)->report()));
                desk->reset();
            }
        const QStringList own = demo->rows(QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE guest < '      3000'"), {});
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Takeover of another program's export files")));
        SEES(d, "form", "Migration Orka");
        SEES(d, "focus", "Nelvcheckbox5");
        SEES(d, "text cmdRefresh", "Konvertieren");
        DO(d, key(QStringLiteral("Space")));
        DO(d, key(QStringLiteral("Tab")));
        SEES(d, "focus", "Nelvcheckbox3");
        DO(d, key(QStringLiteral("Space")));
        SEES(d, "state Nelvcheckbox5", "unchecked");
        SEES(d, "state Nelvcheckbox3", "unchecked");
        DO(d, click(QStringLiteral("cmdRefresh")));
        SEES(d, "message", "Wollen Sie die ausgewählten Daten überschreiben?");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "message", "Die gewünschten Daten wurden konvertiert.");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "form", "extras-orka.txt");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "form", "errors.txt");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        // the guest file of the migrated house (a guest the mirror brought into another house's
        // file stays there)
        const QStringList house = demo->rows(QStringLiteral("SELECT org, firm FROM s_guest WHERE guest = '      3000'"), {});
        QCOMPARE(house.size(), 1);
        STORED("SELECT guest, lastname, firstname, salutation, user FROM s_guest WHERE guest >= '      3000' AND org = ? AND firm = ? "
               "ORDER BY guest",
               "3000 Krüger Paul Sehr geehrter Herr Krüger, *CONV|3100 Hansen  Sehr geehrte Damen und Herren, *CONV|"
               "3101 Hansen Ole Sehr geehrte Damen und Herren, *CONV",
               xbase::value(house[0].section(u' ', 0, 0)), xbase::value(house[0].section(u' ', 1, 1)));
        QCOMPARE(demo->rows(QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE guest < '      3000'"), {}), own);
        // the export's reservation in the house, on its guest (whose guest code makes it a group
        // booking: status B gives a contract) and its dormitory, with its breakfast
        const QStringList res = demo->rows(QStringLiteral("SELECT org, firm FROM s_reser WHERE ident = '    4711         '"), {});
        QCOMPARE(res.size(), 1);
        const xbase::value org(res[0].section(u' ', 0, 0)), firm(res[0].section(u' ', 1, 1));
        STORED("SELECT reg, guest_r, regcode, match1, user FROM s_reser WHERE ident = '    4711         ' AND org = ? AND firm = ?",
               "0000004711 3000 22 KRÜGER ORKA", org, firm);
        STORED("SELECT room, beds, user FROM s_reser_hq WHERE ident = '    4711         ' AND org = ? AND firm = ?", "D1 1.0 *SYS", org, firm);
        STORED("SELECT article, billtimes FROM s_reser_pr WHERE ident = '    4711         ' AND org = ? AND firm = ?", "BREAKF 1.00", org, firm);
        done();
    }
    // --- the cash-program takeover empties the journal, deletes the other houses and (in its
    // first value set) the articles and prices: the supervisor runs it last of all
    // By command (no menu names it): the form on the desk's house; "Konvertieren" asks what it
    // deletes, Abbrechen leaves the journal as it was; with the old cash program's month-end
    // files in the folder its drive stands for, the second press takes them over: the counts
    // on desk 001, a prepayment, a transfer and the balances carried
    // forward on desk 015, a supplier; the end message, the form gone, errors.txt open.
    void command_window_opens_the_cash_takeover()
    {
        NEEDS("supervisor_desk_signs_on");
        driven_desk& d = *admin_desk_;
        // the drive of the house's cash program, and the accounts the balances go forward on
        const QString drive = QDir(demo->root()).filePath(QStringLiteral("cashdrive"));
        QVERIFY(QDir().mkpath(drive + QStringLiteral("/qp/w")));
        QString problem;
        QVERIFY2(demo->append(QStringLiteral("c_genera"), {{QStringLiteral("field"), QStringLiteral("cashdrv")}, {QStringLiteral("code"), drive}},
                              problem),
                 qPrintable(problem));
        const xbase::datetime made = xbase::datetime::from_qdatetime(QDateTime::currentDateTime());
        for (const auto& [account, forward] : {std::pair{"1500.000", "9500"}, std::pair{"1600.000", "9600"}})
            QVERIFY2(demo->append(QStringLiteral("c_code"), {{QStringLiteral("field"), QStringLiteral("account")}, {QStringLiteral("code"), QString::fromLatin1(account)},
                                                           {QStringLiteral("control"), QString(35, u' ') + QString::fromLatin1(forward)},
                                                           {QStringLiteral("wdate"), made}},
                                  problem),
                     qPrintable(problem));
        const auto write = [&](const char* name, const QByteArray& bytes) {
            QFile f(drive + QStringLiteral("/qp/w/") + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("exhq.txt", "00042" + QByteArray(18, ' ') + 'L' + QByteArray(4, ' ') + QByteArray("Stadtwerke Nord").leftJustified(30, ' ') + "\r\n");
        write("exgeld.txt", "01000012345 \r\n");
        write("exart.txt", "0170100002\r\n");
        write("exvzlg.txt", "00001" + QByteArray(10, ' ') + "0000000005000 \r\n");
        write("exford.txt", {});
        write("extrans.txt", "Bank      0000000002000-\r\n");
        write("exsaldo.txt", "1600    0000000100000 \r\n");
        const QString heads = demo->rows(QStringLiteral("SELECT count(*) FROM s_jhead")).join(u'|');
        DO(d, key(QStringLiteral("Alt+M")));
        DO(d, choose(QStringLiteral("Command window")));
        SEES(d, "form", "Command");
        DO(d, type(QStringLiteral("DO FORM w_hqnelv")));
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "form", "Cash program takeover");
        SEES(d, "focus", "i_departure");
        SEES(d, "text i_bank", "1600.000");
        DO(d, click(QStringLiteral("cmdRefresh")));
        SEES(d, "message", "Wollen Sie die ausgewählten Daten überschreiben?");
        DO(d, click(QStringLiteral("command2")));  // Abbrechen
        SEES(d, "form", "Cash program takeover");
        STORED(QStringLiteral("SELECT count(*) FROM s_jhead"), heads);
        DO(d, click(QStringLiteral("cmdRefresh")));
        SEES(d, "message", "Wollen Sie die ausgewählten Daten überschreiben?");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "message", "Die gewünschten Daten wurden konvertiert.");
        DO(d, key(QStringLiteral("Return")));
        SEES(d, "form", "errors.txt");
        // the first reservation is the hostel's, not the desk's house: the prepayment is
        // booked without it
        SEES(d, "text errorm", "Info: Reservierung für VZLG/Ford. nicht gefunden:          1 V");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "form", "Command");
        DO(d, key(QStringLiteral("Escape")));
        SEES(d, "title", "Hostel Quarters");
        // counted 123.45 less the 20.00 taken to the bank go forward as cash; the old bank
        // balance 1000.00 less the -50.00 the prepayment booked on the bank
        STORED("SELECT jposno, transact, atransact, jpamount1, user FROM s_jhead ORDER BY journalpno",
               "001 20  0.00 *CONV|001 21  0.00 *CONV|015 35 20 -50.00 *CONV|015 35 25 -20.00 *CONV|015 35 80 143.45 *CONV|"
               "015 35 80 1050.00 *CONV");
        STORED("SELECT account_j, amount FROM s_journal WHERE artd1 = 'Vortrag' ORDER BY journalpno", "9500 143.45|9600 1050.00");
        // the desk's house 001 001 has the old program's supplier in place of its own; the
        // other house's row is gone, what it held stays
        STORED("SELECT suppli, match1 FROM s_suppli WHERE org = '001' AND firm = '001'", "420 STADTWERKE NORD");
        STORED("SELECT org, firm FROM s_firm", "001 001");
        STORED("SELECT substr(anumber, 9, 4) FROM c_number WHERE field = 'pos-001'", "01 C");
        done();
    }
    // --- end the cash-program takeover
    void supervisor_desk_ends()
    {
        NEEDS("supervisor_desk_signs_on");
        QVERIFY2(admin_desk_->exit_through_menu(), qPrintable(admin_desk_->report()));
        admin_desk_.reset();
    }
    // --- end the Orka migration

    void desks_end()
    {
        for (driven_desk* d : {desk2.get(), desk1.get()})
            if (d)
                QVERIFY2(d->exit_through_menu(), qPrintable(d->report()));
    }
};

bool test_desk_scenario::plan_from_the_night_before(driven_desk& d)
{
    return d.key(QStringLiteral("F5")) && d.wait_for(QStringLiteral("form"), QStringLiteral("Room plan @Harbour Hostel"), 5000)
           && d.click(QStringLiteral("i_arrival")) && d.type_over(shown(-1)) && d.key(QStringLiteral("Tab"))
           && d.wait_for(QStringLiteral("columns grid"), shown(-1), 5000);
}

bool test_desk_scenario::quick_reservation_saved(driven_desk& d, int row, const QString& day, const QString& guest,
                                                 const QString& match)
{
    return d.click_cell(QStringLiteral("grid"), row, day, true) && d.wait_for(QStringLiteral("windows"), QStringLiteral("Quick reservation"), 5000)
           && d.wait_for(QStringLiteral("text i_number"), QStringLiteral("1"), 5000, true) && d.click(QStringLiteral("i_guest"))
           && d.type(guest) && d.key(QStringLiteral("Tab")) && d.wait_for(QStringLiteral("text i_match1"), match, 5000)
           && d.key(QStringLiteral("Ctrl+Return")) && d.wait_for(QStringLiteral("form"), QStringLiteral("Room plan"), 5000)
           && d.wait_for(QStringLiteral("cell grid %1 %2").arg(row).arg(day), match, 5000);
}

int test_desk_scenario::free_bed_of_d2(driven_desk& d, const QString& day)
{
    const drive_answer d2 = d.row_showing(QStringLiteral("grid"), QStringLiteral("Room"), QStringLiteral("D2"));
    if (!d2 || d2.text.toInt() < 0)
        return -1;
    for (int r = d2.text.toInt(); r < d2.text.toInt() + 8; ++r) {
        const drive_answer c = d.cell(QStringLiteral("grid"), r, day);
        if (c && c.text.trimmed().isEmpty())
            return r;
    }
    return -1;
}

bool test_desk_scenario::add_without_guest(driven_desk& d)
{
    // the guest question: for later
    if (!d.click(QStringLiteral("cmdAdd")) || !d.wait_for(QStringLiteral("focus"), QStringLiteral("cmdguest1"), 5000) ||
        !d.key(QStringLiteral("Escape")))
        return false;
    return bool(d.wait_for(QStringLiteral("text cmdAdd"), QStringLiteral("Save"), 5000));
}

void test_desk_scenario::set_link_mode(driven_desk& d, const QString& step, const QString& mode)
{
    DO(d, key(QStringLiteral("Alt+D H")));
    SEES(d, "form", "Houses");
    DO(d, click(QStringLiteral("cmdEdit")));
    SEES(d, "text cmdAdd", "Save");
    DO(d, send(QStringLiteral("tab Accounts and billing")));
    DO(d, click(QStringLiteral("i_nelvpos_st")));
    DO(d, key(step));
    DO(d, key(QStringLiteral("Return")));
    SEES(d, "text i_nelvpos_st", mode);
    DO(d, key(QStringLiteral("Tab")));
    DO(d, key(QStringLiteral("Ctrl+S")));
    SEES(d, "text cmdAdd", "Add");
    DO(d, key(QStringLiteral("Escape")));
}

QTEST_GUILESS_MAIN(test_desk_scenario)
#include "test_desk_scenario.moc"
