// Shows the rooms form, the closing periods or a day dialog of the room plan on a house with
// a few rooms, for a look at them: `rooms_show room [page]`, `rooms_show closed [page]`,
// `rooms_show note`, `rooms_show gender`. Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include "config/m_rstatus1.h"
#include "config/m_rstatus2.h"
#include "config/s_closed.h"
#include "config/s_room.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"

using fixtures::ymd;

// Only "note", "gender" and "closed" are compared; other text opens the rooms form. The page
// argument matters for the rooms and closing-period forms, while the two day dialogs ignore it.
// All example days are fixed dates, so the data does not shift with the day of the run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("room");
    const int page = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
    // Resetting the globals comes before setting the user, as the reset would wipe the name and
    // level again.
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("SUPER     ");
    framework::g().user.g_seclevel = QStringLiteral("90");
    fixtures::house_fixture h;
    h.house({{QStringLiteral("descript"), QStringLiteral("Seaside Hostel")}});
    // The room types 1 and 2 and the building A are the codes the s_room rows below refer to, so
    // the two places have to stay in step.
    h.code(QStringLiteral("rtype"), QStringLiteral("1"), QStringLiteral("          06"), QStringLiteral("Dormitory"));
    h.code(QStringLiteral("rtype"), QStringLiteral("2"), QStringLiteral("          02"), QStringLiteral("Twin room"));
    h.code(QStringLiteral("building"), QStringLiteral("A"), {}, QStringLiteral("Main house"));
    h.code(QStringLiteral("sex"), QStringLiteral("1"), {}, QStringLiteral("Men"));
    h.code(QStringLiteral("sex"), QStringLiteral("2"), {}, QStringLiteral("Women"));
    h.code(QStringLiteral("sex"), QStringLiteral("3"), {}, QStringLiteral("Mixed"));
    h.article(QStringLiteral("BED"), {{QStringLiteral("artd1"), QStringLiteral("Bed in a dormitory")}});
    // The price is tied to the article by its code BED, which the rooms carry as well. It is dated
    // 2020, ahead of the 2030 days used below.
    h.insert(QStringLiteral("s_pricelist"), {{QStringLiteral("article"), QStringLiteral("BED")},
                                             {QStringLiteral("pricedate"), ymd(2020, 1, 1)},
                                             {QStringLiteral("pricea"), fixtures::dec("24.50")}});
    // Each entry holds room number, room type, bed count and description, all as text.
    const char* rooms[][4] = {{"101", "1", "6", "Dorm by the garden"}, {"102", "2", "2", "Twin, sea view"},
                              {"103", "2", "2", "Twin"}, {"201", "1", "8", "Dorm, top floor"}};
    // The bed count is turned into a number, and the floor is the first character of the room
    // number: "201" gives floor "2", "101" floor "1". A room number added to the table should
    // therefore begin with its floor.
    for (const auto& r : rooms)
        h.insert(QStringLiteral("s_room"),
                 {{QStringLiteral("room"), QString::fromLatin1(r[0])}, {QStringLiteral("rtype"), QString::fromLatin1(r[1])},
                  {QStringLiteral("bed"), xbase::decimal(QString::fromLatin1(r[2]).toInt())},
                  {QStringLiteral("building"), QStringLiteral("A")}, {QStringLiteral("floor"), QString::fromLatin1(r[0]).left(1)},
                  {QStringLiteral("descript"), QString::fromLatin1(r[3])}, {QStringLiteral("article"), QStringLiteral("BED")},
                  {QStringLiteral("bgcolor"), xbase::decimal(12648384)}, {QStringLiteral("rotext"), xbase::value::memo(QStringLiteral("Lockers under the beds"))}});
    h.closed(ymd(2030, 1, 7), ymd(2030, 1, 20));
    // This period gets an empty second date, so the data has one period with both dates and one
    // with only the first.
    h.closed(ymd(2030, 11, 2), {});
    // The note has an empty room and lies on 10 June 2030, the day both dialogs are opened for;
    // moving one date means moving the others.
    h.insert(QStringLiteral("s_rstatus"), {{QStringLiteral("rstype"), QStringLiteral("H")}, {QStringLiteral("room"), QString()},
                                           {QStringLiteral("regdate"), ymd(2030, 6, 10)},
                                           {QStringLiteral("rsinfo"), xbase::value::memo(QStringLiteral("School group arrives at noon"))}});
    nelvform::set_installation(h.installation());

    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1100, 720);
    main.show();
    nelvform::set_mdi_area(area);
    nelvform* f = nullptr;
    if (mode == QLatin1String("note")) {
        // The dialog is held by its own type because i_date2 is reached through it. The house is
        // passed as one string, org followed by firm.
        auto* d = new config::m_rstatus1(ymd(2030, 6, 10), h.org() + h.firm());
        d->start();
        d->show_form();
        // The second date is set two days after the first, so the dialog shows a span from 10 to
        // 12 June; refreshappend is then called explicitly, after the new value is in place.
        d->i_date2->set_value(xbase::value(ymd(2030, 6, 12)));
        d->refreshappend();
        f = d;
    } else if (mode == QLatin1String("gender")) {
        // Room 101 is the six-bed dormitory from the table above.
        f = new config::m_rstatus2(ymd(2030, 6, 10), QStringLiteral("101"), h.org() + h.firm());
        f->start();
        f->show_form();
    } else {
        if (mode == QLatin1String("closed"))
            f = new config::s_closed;
        else
            f = new config::s_room;
        f->start();
        f->show_form();
        // The size goes to the parent widget, which for a form inside an MDI area is the subwindow
        // around it.
        f->parentWidget()->resize(960, 600);
        f->set_active_page(page);
        // The form is held by its base type here, so the button bar is looked up among its
        // children. If there is none, findChild returns null and the form stays out of edit mode.
        if (page > 1)
            if (auto* bar = f->findChild<nelvbtns*>())
                bar->cmdedit_click(true);
    }
    QTimer::singleShot(8000, &app, &QApplication::quit);
    return app.exec();
}
