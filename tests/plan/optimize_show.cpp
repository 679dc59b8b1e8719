// Shows the allocation optimiser over a room plan of a small hostel with two split groups,
// with the seed texts, after one run in calendar weeks, for a look at it: `optimize_show`
// (with `runs` also the windows of free runs). Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QTimer>

#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/m_optimize.h"
#include "plan/plan_forms.h"
#include "platform/db/installation.h"

using fixtures::house_fixture;
using fixtures::ymd;

// Writes the house through the fixture, hands its installation to the forms, opens the plan on it
// and runs the optimiser once before the event loop starts. The loop then shows the result, whose
// changes stay pending in the plan.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication has already taken Qt's own options out of argc and argv, so `optimize_show
    // -platform offscreen runs` still finds "runs" in argv[1].
    const bool runs = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("runs");
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    framework::g().user.g_aoptim = true;
    // A data session gets the rules in force when it is made, so they are set before the fixture
    // and the plan.
    framework::set_session_rules(engines::reservation::session_rules());
    const auto s = [](const char* t) { return QString::fromLatin1(t); };
    house_fixture h;
    h.house({{s("descript"), s("Seaside Hostel")}, {s("showf_r"), xbase::decimal(30)}, {s("bookroom"), s("N")}});
    h.code(s("guestcode"), s("GRP"), {}, s("Groups"));
    h.code(s("guestcode"), s("STD"), {}, s("Individual guests"));
    for (int r = 101; r <= 108; ++r)
        h.room(QString::number(r), 6, 1);
    const xbase::date monday = ymd(2030, 6, 3);
    // The beds in `rooms` must add up to `persons`, which is also written as bedsbooked: 3 + 3 + 3
    // = 9 for SCHOOL. The optimiser takes a head only with a type beginning with 2, store Y, quota
    // 1 and a day row in the period.
    const auto group = [&](const char* id, int day, int nights, int persons, std::vector<std::pair<int, int>> rooms) {
        h.reservation(s(id), s(id), house_fixture::guest_no(1),
                      {{s("regcode"), s("21")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("match1"), s(id)},
                       {s("nights"), xbase::decimal(nights)}, {s("number"), xbase::decimal(persons)},
                       {s("bgcolor"), xbase::decimal(13434828)}});
        h.path(s(id), 1, monday.add_days(day), nights, persons, {{s("bedsbooked"), xbase::decimal(persons)}});
        house_fixture::stay st;
        st.ident = s(id);
        st.beds = xbase::decimal(persons);
        st.number = persons;
        st.regcode = s("21");
        h.days(st, monday.add_days(day), nights);
        for (const auto& [room, beds] : rooms)
            h.booking(s(id), 1, QString::number(room), {{s("beds"), xbase::decimal(beds)}, {s("b1"), xbase::decimal(beds)}});
    };
    // SCHOOL sleeps here from 3 to 6 June and CHOIR on 4 and 5 June, so on two nights they compete
    // for the same rooms.
    group("SCHOOL", 0, 4, 9, {{104, 3}, {106, 3}, {108, 3}});
    group("CHOIR", 1, 2, 6, {{105, 3}, {107, 3}});
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    plan::register_forms();
    plan::a_calendar host;
    host.start();
    host.set_first_day(monday);
    host.set_nights(14);
    host.resize(1200, 600);
    host.show();
    plan::m_optimize d(host.first_day(), host.last_day(), host);
    // Mode 2 ends the pieces on Sundays; the first, 3 to 9 June, holds both groups. Set before the
    // start, so that the run uses it.
    d.findChild<nelvcombobox*>(s("i_weekly"))->setCurrentText(s("2"));
    d.show_form(nullptr);
    d.cmdstart_click();
    d.raise();
    d.activateWindow();
    if (runs)
        QTimer::singleShot(1500, &d, [&d] { d.cmdmore_click(); });
    QTimer::singleShot(9000, &app, &QApplication::quit);
    const int rc = app.exec();
    nelvform::set_installation({});
    framework::set_session_rules({});
    return rc;
}
