// Shows the stay page of the reservation form on its host form with the seed texts, a
// hostel house with room types and a booking with a guest, for a look at it:
// `stay_page_show [edit|browse]`. Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QTimer>

#include "stay_host.h"

using fixtures::house_fixture;
using fixtures::ymd;

// Fills a house fixture with codes, rooms, a guest, an article and a booking, then stands the stay
// page's host form on that booking. All data is written before the installation is set, and that
// before the form is made, because the form's constructor opens its tables. The host form's own
// helpers then find the record and, unless browsing was asked for, open it for editing.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Editing is the default: just the exact word "browse" turns it off, and any other argument
    // edits too.
    const bool edit = argc < 2 || QString::fromLocal8Bit(argv[1]) != QLatin1String("browse");
    fixtures::sign_on();
    house_fixture h;
    h.house({{QStringLiteral("descript"), QStringLiteral("Seaside Hostel")},
             {QStringLiteral("showf_b"), xbase::decimal(60)},
             {QStringLiteral("showf_rt"), xbase::decimal(60)}});
    // The control text is read by place, so the blanks matter: code 01 has a Y in the second
    // place, code 02 in the second and third, and fifty blanks fill up the rest.
    h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral(" Y") + QString(50, u' '), QStringLiteral("Booking"));
    h.code(QStringLiteral("regcode"), QStringLiteral("02"), QStringLiteral(" YY") + QString(50, u' '), QStringLiteral("Group allotment"));
    // Ten blanks come before the two digits, which agree with the beds of the rooms below: 06 for
    // type 1, 04 for type 2, 02 for type 3.
    h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          06"), QStringLiteral("Six-bed dorm"));
    h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("          04"), QStringLiteral("Four-bed room"));
    h.code(QStringLiteral("rtype"), QStringLiteral("3"), QStringLiteral("          02"), QStringLiteral("Twin room"));
    h.code(QStringLiteral("guestcode"), QStringLiteral("STD"), {}, QStringLiteral("Individual guest"));
    for (int r = 1; r <= 4; ++r)
        h.room(QStringLiteral("10%1").arg(r), 6, 1);
    for (int r = 1; r <= 3; ++r)
        h.room(QStringLiteral("20%1").arg(r), 4, 2);
    h.room(QStringLiteral("301"), 2, 3);
    h.guest(house_fixture::guest_no(1042), QStringLiteral("STD"),
            {{QStringLiteral("name1"), QStringLiteral("Lindqvist")}, {QStringLiteral("name2"), QStringLiteral("Maja")},
             {QStringLiteral("street"), QStringLiteral("Storgatan 12")}, {QStringLiteral("zip"), QStringLiteral("114 55")},
             {QStringLiteral("city"), QStringLiteral("Stockholm")}, {QStringLiteral("match1"), QStringLiteral("LINDQVIST")}});
    h.article(QStringLiteral("WEEK"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("artd1"), QStringLiteral("Surf week")},
                                       {QStringLiteral("incfix"), xbase::decimal(7)}});
    h.reservation(QStringLiteral("R1"), QStringLiteral("4711"), house_fixture::guest_no(1042),
                  {{QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("store"), QStringLiteral("Y")},
                   {QStringLiteral("quota"), QStringLiteral("1")}, {QStringLiteral("reduce_q"), QStringLiteral("Y")},
                   {QStringLiteral("match1"), QStringLiteral("LINDQVIST")}, {QStringLiteral("guest_i"), house_fixture::guest_no(1042)},
                   {QStringLiteral("count"), xbase::decimal(1)}});
    h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 14), 4, 5,
           {{QStringLiteral("rtr1"), xbase::decimal(1)}, {QStringLiteral("beds"), xbase::decimal(6)}});
    // other guests in the house
    house_fixture::stay other;
    other.ident = house_fixture::ident(QStringLiteral("O1"));
    other.beds = xbase::decimal(9);
    other.rt = {{1, xbase::decimal(1)}, {2, xbase::decimal(1)}};
    // The other stay begins on the same day as the booking's path and is given the same length, 4,
    // so the two overlap throughout.
    h.days(other, ymd(2030, 6, 14), 4);
    // Locals go in reverse order: the form closes first, then this object clears the installation,
    // and the fixture with the data goes last. Moving this line below the form would leave its
    // constructor without an installation.
    stay_test::installed inst(h);
    stay_test::host_form f;
    f.start();
    f.resize(980, 560);
    f.show();
    // edit() calls stand_on() itself, so one call is enough in either case. Both return false if
    // the record is not found, and the window then still opens, without the booking.
    if (edit)
        f.edit(QStringLiteral("R1"));
    else
        f.stand_on(QStringLiteral("R1"));
    QTimer::singleShot(9000, &app, &QApplication::quit);
    return app.exec();
}
