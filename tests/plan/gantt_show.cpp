// Shows the Gantt plan page of a small house for a look at it: `gantt_show` (a hostel, its
// free beds coloured by the genders of their rooms) or `gantt_show --hotel` (a hotel, rooms
// whole, in bands). Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QTimer>

#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar16.h"
#include "plan/plan_forms.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// Writes one stay to every table the plan may read: the reservation, its path, a row per night and
// the room booking. The tag is the key, and the tag without its first letter is the number: R1
// gives 1. All stays share guest 1; the name shown differs through match1.
void stay(house_fixture& h, const char* tag, const char* name, const char* room, int guests, xbase::date arrival, int nights,
          long long colour, int sex, const char* checkio = " ")
{
    const QString id = s(tag);
    h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                  {{s("match1"), s(name)}, {s("number"), xbase::decimal(guests)}, {s("regcode"), s("01")},
                   {s("store"), s("Y")}, {s("quota"), s("1")}, {s("bgcolor"), xbase::decimal(colour)},
                   {s("st_hqbed"), s("2")}, {s("st_hqrtype"), s("2")},
                   {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                   {s("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10)},
                   {s("nights"), xbase::decimal(nights)}, {s("count"), xbase::decimal(1)}});
    h.path(id, 1, arrival, nights, guests, {{s("checkio"), s(checkio)}});
    house_fixture::stay st;
    st.ident = id;
    st.beds = xbase::decimal(guests);
    st.number = guests;
    // One row per night, none for the day of departure. R1 arrives on June 9th for 4 nights: rows
    // for the 9th to the 12th, departure on the 13th at 10:00.
    for (int k = 0; k < nights; ++k) {
        fixtures::row d = h.day_row(st, arrival.add_days(k));
        d.emplace_back(s("match1"), s(name));
        d.emplace_back(s("reg"), id.mid(1));
        h.insert(s("s_reser_d"), d);
    }
    h.booking(id, 1, s(room), {{s("beds"), xbase::decimal(guests)}, {s("sex"), QString::number(sex)}, {s("rtypeused"), s("*")}});
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    // Fixed to the morning of the plan's first day, so the picture is the same whenever the
    // program is run.
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    const bool hotel = app.arguments().contains(s("--hotel"));
    house_fixture h;
    h.house({{s("descript"), hotel ? s("Grand Hotel") : s("Seaside Hostel")},
             {s("showgender"), hotel ? s("N") : s("Y")},
             {s("housetype2"), hotel ? s("   Z") : s("    ")}});
    h.code(s("regcode"), s("01"), s(" Y"), s("Booking"));
    h.code(s("rtype"), s("1"), {}, hotel ? s("Double") : s("Dorm"));
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Lindqvist")}});
    const xbase::date d0 = ymd(2030, 6, 10);
    if (hotel) {
        for (const char* r : {"101", "102", "103", "104", "201", "202", "203", "204"})
            h.room(s(r), 2, 1);
        // Each stay has a room of its own, and 103, 202 and 204 stay empty. R1 began the day
        // before the plan does, so its bar is cut at the left edge. R4 sleeps from June 15th to
        // the 23rd, the last of the 14 nights.
        stay(h, "R1", "Lindqvist", "101", 2, d0.add_days(-1), 4, 10079487, 1, "1");
        stay(h, "R2", "Okafor", "102", 2, d0.add_days(2), 6, 13434828, 2);
        stay(h, "R3", "Brandt", "104", 1, d0, 3, 16764057, 3);
        stay(h, "R4", "Moreau", "201", 2, d0.add_days(5), 9, 6737151, 1);
        stay(h, "R5", "Ito", "203", 1, d0.add_days(1), 2, 15453831, 2, "8");
        // June 22nd and 23rd, the last two nights shown, so the closed days also meet the end of
        // R4's stay.
        h.closed(d0.add_days(12), d0.add_days(13));
    } else {
        for (const char* r : {"D1", "D2", "D3"})
            h.room(s(r), 6, 1);
        // Dorms are shared, so stays overlap within a room. In D1 the 2 guests of R1 and the 3 of
        // R2 meet on the night of June 12th; in D2, R5 joins R3 for the nights of the 11th and
        // 12th. Both pairs differ in the sex value, which gives the colouring mixed rooms to show.
        stay(h, "R1", "Lindqvist", "D1", 2, d0.add_days(-1), 4, 10079487, 1, "1");
        stay(h, "R2", "Okafor", "D1", 3, d0.add_days(2), 6, 13434828, 2);
        stay(h, "R3", "Brandt", "D2", 1, d0, 3, 16764057, 1);
        stay(h, "R4", "Moreau", "D3", 4, d0.add_days(5), 9, 6737151, 2);
        stay(h, "R5", "Ito", "D2", 2, d0.add_days(1), 2, 15453831, 2, "8");
    }
    // the plan opens on the Gantt page, 14 nights from June 10th
    h.insert(s("c_check"), {{s("form"), s("a_calendar")}, {s("field"), s("i_nights")}, {s("ndefault"), xbase::decimal(14)}});
    h.insert(s("c_check"), {{s("form"), s("a_calendar")}, {s("field"), s("type")}, {s("adefault"), hotel ? s("R") : s("A")}});
    // Set before any plan form is built, and on the fixture's own root, so that the forms open the
    // house filled above.
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    plan::register_forms();
    plan::a_calendar host;
    host.resize(1500, 640);
    host.start();
    host.set_first_day(d0);
    // Pages count from 1. The Gantt page is looked up by its class, so the loop does not depend on
    // its place among the host's pages.
    for (int p = 1; p <= host.page_total(); ++p)
        if (host.page_class(p) == u"a_calendar16")
            host.activate_page(p);
    host.show();
    // --pdf FILE: the plan printed there as well, to look at the paper
    if (const int at = int(app.arguments().indexOf(s("--pdf"))); at > 0 && at + 1 < app.arguments().size())
        if (auto* gantt = host.findChild<plan::a_calendar16*>())
            gantt->print_plan(app.arguments().at(at + 1));
    // The 15 seconds count from here, after any printing, and the timer can fire only once the
    // event loop below runs.
    QTimer::singleShot(15000, &app, &QApplication::quit);
    // The loop must end before main returns: the form is then destroyed ahead of the house
    // fixture, which was declared first.
    return app.exec();
}
