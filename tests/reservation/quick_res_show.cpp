// Shows the quick reservation as the room plan opens it on a six-bed dorm of a hostel (or
// a twin room of a hotel with `rooms`), with the seed texts and a guest chosen, for a look
// at it: `quick_res_show [beds|rooms]`. Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QTimer>

#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "reservation/quick/m_quickres.h"
#include "reservation/reservation_forms.h"

using fixtures::house_fixture;
using fixtures::ymd;

int main(int argc, char** argv)
{
    // Qt needs the application object before the first widget. Declared first, it also outlives
    // the house and the form.
    QApplication app(argc, argv);
    // Any other word, or none, gives the dorm.
    const bool rooms = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("rooms");
    fixtures::sign_on();
    framework::g().user.g_seclevel = QStringLiteral("20");
    house_fixture h;
    // The fourth character of housetype2 makes the difference between the two houses: Z for the
    // hotel with rooms, blank for the hostel.
    h.house({{QStringLiteral("descript"), QStringLiteral("Seaside Hostel")},
             {QStringLiteral("housetype2"), rooms ? QStringLiteral("   Z") : QStringLiteral("   ")},
             {QStringLiteral("nelvpos_st"), QStringLiteral("0")},
             {QStringLiteral("childc1"), QStringLiteral("0-5 years")},
             {QStringLiteral("childc2"), QStringLiteral("6-11 years")}});
    h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral(" Y"), QStringLiteral("Booking"));
    h.code(QStringLiteral("boardtype"), QStringLiteral("BB"), {}, QStringLiteral("Bed and breakfast"));
    // The number of beds follows ten blanks as two digits: 06 for the dorm here, 02 for the twin
    // room below.
    h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          06"), QStringLiteral("Six-bed dorm"));
    h.code(QStringLiteral("rtype"), QStringLiteral("3"), QStringLiteral("          02"), QStringLiteral("Twin room"));
    h.code(QStringLiteral("guestcode"), QStringLiteral("STD"), {}, QStringLiteral("Individual guest"));
    h.room(QStringLiteral("101"), 6, 1);
    h.room(QStringLiteral("301"), 2, 3);
    h.guest(house_fixture::guest_no(1042), QStringLiteral("STD"),
            {{QStringLiteral("name1"), QStringLiteral("Lindqvist")}, {QStringLiteral("name2"), QStringLiteral("Maja")},
             {QStringLiteral("city"), QStringLiteral("Stockholm")}, {QStringLiteral("match1"), QStringLiteral("LINDQVIST")}});
    h.article(QStringLiteral("WEEK"), {{QStringLiteral("st_incl"), QStringLiteral("Y")}, {QStringLiteral("artd1"), QStringLiteral("Surf week")}});
    // The forms get their own installation object on the house's folder, so the rows above are
    // stored before they open it.
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    reservation::register_forms();
    reservation::m_quickres::opening o;
    o.org = o.firm = QStringLiteral("001");
    // Room, beds and room type have to agree with the rows stored above: 301 has 2 beds and type
    // 3, 101 has 6 beds and type 1.
    o.room = rooms ? QStringLiteral("301") : QStringLiteral("101");
    o.beds = rooms ? 2 : 6;
    o.bedkey = QStringLiteral("++");
    o.rtype = rooms ? QStringLiteral("3") : QStringLiteral("1");
    o.arrival = ymd(2030, 6, 14);
    // From 14 to 20 June there are six nights at most; the four proposed end on 18 June and leave
    // room to try a longer stay.
    o.latest_departure = ymd(2030, 6, 20);
    o.spare = 1;
    o.nights = 4;
    // The pointer owns the form, which is destroyed before the house because it is declared after
    // it.
    std::unique_ptr<reservation::m_quickres> d(reservation::m_quickres::make(o));
    d->show_form(nullptr);
    // The guest is entered after the form is shown, through its control, as a user would do it.
    forms::input(*forms::find_control(d.get(), QStringLiteral("i_guest")), xbase::value(house_fixture::guest_no(1042)));
    if (!rooms)
        forms::input(*forms::find_control(d.get(), QStringLiteral("i_number")), xbase::value(xbase::decimal(2)));
    // The timer is set before exec(), which blocks until the application quits; nine seconds later
    // it ends the event loop.
    QTimer::singleShot(9000, &app, &QApplication::quit);
    const int rc = app.exec();
    // The forms' shared hold on the installation is given up while the house still exists.
    nelvform::set_installation({});
    return rc;
}
