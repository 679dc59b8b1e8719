// Shows the reservation plan of a small hostel after an automatic allocation of its groups,
// the changes waiting for the decision, for a look at it: `plan_auto_show [ask]` (with `ask`
// the decision's question is open over it). Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QTimer>

#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"

using fixtures::house_fixture;
using fixtures::ymd;

// Writes two groups without any room booking, opens the plan on their dates and lets it allocate
// the rooms before the event loop starts. The loop then keeps the plan on screen with the changes
// still undecided.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    framework::g().user.g_seclevel = QStringLiteral("20");
    framework::g().user.g_aroom = true;
    framework::set_session_rules(engines::reservation::session_rules());
    // The day before the first arrival, so both groups are still to come whatever the machine's
    // date.
    os::clock::set(QDateTime(QDate(2030, 6, 9), QTime(9, 0)));
    house_fixture h;
    h.house({{QStringLiteral("descript"), QStringLiteral("Seaside Hostel")}, {QStringLiteral("showf_r"), xbase::decimal(31)}});
    for (const char* r : {"101", "102", "103", "104"})
        h.room(QString::fromLatin1(r), 4, 1);
    const xbase::date day1 = ymd(2030, 6, 10);
    // Unlike a booked group, this one gets a head, a path and day rows but no booking: choosing
    // its rooms is left to cmd_auto.
    const auto group = [&](const QString& id, const QString& name, int from, int nights, long long persons) {
        h.reservation(id, id.right(1), house_fixture::guest_no(1),
                      {{QStringLiteral("regcode"), QStringLiteral("21")}, {QStringLiteral("store"), QStringLiteral("Y")},
                       {QStringLiteral("quota"), QStringLiteral("1")}, {QStringLiteral("nights"), xbase::decimal(nights)},
                       {QStringLiteral("number"), xbase::decimal(persons)}, {QStringLiteral("match1"), name}});
        h.path(id, 1, day1.add_days(from), nights, persons);
        house_fixture::stay st;
        st.ident = id;
        st.beds = xbase::decimal(persons);
        st.number = persons;
        st.regcode = QStringLiteral("21");
        h.days(st, day1.add_days(from), nights);
    };
    // G1 stays the nights of 10 to 14 June and G2 those of 12 to 15 June. On the three shared
    // nights they need 6 + 5 = 11 of the 16 beds, and neither fits into one room of 4.
    group(QStringLiteral("G1"), QStringLiteral("Choir Uppsala"), 0, 5, 6);
    group(QStringLiteral("G2"), QStringLiteral("School trip"), 2, 4, 5);
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    auto* host = new plan::a_calendar;
    host->start();
    host->set_first_day(day1);
    host->set_nights(10);
    host->resize(1200, 520);
    host->show();
    host->cmd_auto();
    // Delayed until the loop runs, so that the plan is painted before the question covers it. With
    // host as context the call is dropped if host is gone.
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("ask"))
        QTimer::singleShot(1500, host, [host] { host->cmd_save(); });
    QTimer::singleShot(9000, &app, &QApplication::quit);
    const int rc = app.exec();
    // The plan goes first, while the installation and the fixture's data it was opened on still
    // exist.
    delete host;
    nelvform::set_installation({});
    return rc;
}
