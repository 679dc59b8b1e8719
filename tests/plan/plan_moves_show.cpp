// Shows the bed plan of a small hostel with a booking picked up for a two-step move (its
// cells highlighted, the notice naming it), for a look at it: `plan_moves_show`. Quits by
// itself after a moment. Not a test.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/plan_forms.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// Writes one reservation with a single path, its day rows and one room booking. The tag without
// its first letter becomes the number, "R1" giving "1", and all stays share guest 1, so they
// differ on the plan by `name`, not by guest.
void stay(house_fixture& h, const char* tag, const char* name, const char* room, int guests, xbase::date arrival, int nights,
          long long colour)
{
    const QString id = s(tag);
    h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                  {{s("match1"), s(name)}, {s("number"), xbase::decimal(guests)}, {s("regcode"), s("01")},
                   {s("store"), s("Y")}, {s("quota"), s("1")}, {s("bgcolor"), xbase::decimal(colour)},
                   {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                   {s("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10)},
                   {s("nights"), xbase::decimal(nights)}, {s("count"), xbase::decimal(1)}});
    h.path(id, 1, arrival, nights, guests);
    house_fixture::stay st;
    st.ident = id;
    st.beds = xbase::decimal(guests);
    st.number = guests;
    // One row for each night slept, none for the departure day: 4 nights from 11 June give rows
    // for 11 to 14 June and a departure on the 15th. The rows are built singly because each also
    // takes the name and number.
    for (int k = 0; k < nights; ++k) {
        fixtures::row d = h.day_row(st, arrival.add_days(k));
        d.emplace_back(s("match1"), s(name));
        d.emplace_back(s("reg"), id.mid(1));
        h.insert(s("s_reser_d"), d);
    }
    h.booking(id, 1, s(room), {{s("beds"), xbase::decimal(guests)}, {s("match1r"), xbase::padr(s(name), 57)}, {s("rtypeused"), s("*")}});
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    // Fixed because the plan is given no first day below, while the drag counts on fixed columns.
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    house_fixture h;
    h.house({{s("descript"), s("Seaside Hostel")}});
    h.code(s("regcode"), s("01"), s(" Y"), s("Booking"));
    h.code(s("rtype"), s("1"), {}, s("Dorm"));
    for (const char* r : {"101", "102", "103"})
        h.room(s(r), 4, 1);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Lindqvist")}});
    // Each stay has a room of its own and leaves beds free in it: 2, 3 and 1 guests in rooms of 4.
    stay(h, "R1", "Lindqvist", "101", 2, ymd(2030, 6, 11), 4, 10079487);
    stay(h, "R2", "Okafor", "102", 3, ymd(2030, 6, 13), 6, 13434828);
    stay(h, "R3", "Brandt", "103", 1, ymd(2030, 6, 10), 2, 16764057);
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    plan::register_forms();
    plan::a_calendar host;
    host.resize(1400, 560);
    host.start();
    host.show();
    // Waits until the window is shown and laid out, since the drag takes its points from the
    // cells' rectangles on screen.
    QTimer::singleShot(1500, &app, [&host] {
        // If another kind of grid is active, or none, the plan is simply shown without a booking
        // picked up.
        auto* g = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        if (!g)
            return;
        int row = -1;
        // Stops at the first row of room 101, where R1 is booked; the room number is trimmed
        // before comparing, as it may carry blanks.
        for (int r = 0; r < g->plan_model().rowCount() && row < 0; ++r)
            if (g->plan_model().row_at(r)->room.trimmed() == u"101")
                row = r;
        // visualRect answers in viewport coordinates, so the mouse events go to the viewport and
        // not to the grid itself. The drag spans columns 6 to 8 of one row.
        const QPoint a = g->visualRect(g->model()->index(row, 6)).center();
        const QPoint b = g->visualRect(g->model()->index(row, 8)).center();
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, a);
        QTest::mouseMove(g->viewport(), b);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, b);
    });
    // Leaves about ten seconds after the drag; the second step of the move never follows, so the
    // booking stays picked up until then.
    QTimer::singleShot(12000, &app, &QApplication::quit);
    return app.exec();
}
