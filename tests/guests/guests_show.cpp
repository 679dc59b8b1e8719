// Shows the guest form in a main window as the program would, over a small guest file with
// the seed texts, for a look at it: `guests_show list`, `guests_show address` (a guest edited
// on page 2 beside its possible duplicates), `guests_show m_guest`, `guests_show m_pca`.
// Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

#include "fixtures/house_fixture.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/globals.h"
#include "guests/m_guest.h"
#include "guests/m_pca.h"
#include "guests/s_guest.h"
#include "guests/address_page.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

// The fixture's guest file and the installation must be in place before a form is created, because
// the forms open on that data. The first argument picks the branch, and a word that matches none
// of them ends in the last one, which shows the guest list. The "address" mode uses that same
// branch and then carries on to page 2.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("list");
    // The globals are reset first and the user set after, otherwise the reset would wipe the
    // sign-on. The user name is padded with blanks to ten characters.
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("ANNA      ");
    framework::g().user.g_seclevel = QStringLiteral("90");
    fixtures::house_fixture h;
    h.house({{"descript", "Seaside Hostel"}});
    struct g {
        int n;
        const char *last, *first, *street, *zip, *city, *note;
        int master;
    };
    // Guests 1230 and 1231 share surname and address, and 1231 names 1230 as its master. Meier,
    // Mayer and Maier are near spellings of Meyer, so guest 1230 has something to be compared
    // with. A master of 0 means none.
    const g guests[] = {{1230, "Meyer", "Jan", "Marine Parade 1", "BN2 1TL", "Brighton", "", 0},
                        {1231, "Meyer", "Anna", "Marine Parade 1", "BN2 1TL", "Brighton", "", 1230},
                        {1240, "Meier", "Jon", "High Street 4", "AB1 2CD", "Aberdeen", "pays cash", 0},
                        {1250, "Mayer", "Johanna", "Quay Street 12", "PO1 3AX", "Portsmouth", "", 0},
                        {1260, "Smith", "Peter", "Church Road 7", "BS1 4DJ", "Bristol", "", 0},
                        {1270, "Okafor", "Chidi", "Broad Street 3", "100001", "Lagos", "VIP", 0},
                        {1280, "Maier", "Jane", "Mill Lane 9", "CB2 1TN", "Cambridge", "", 0}};
    // The match1 text is surname, comma and first name in capitals, so guest 1230 is stored as
    // "MEYER, JAN". The guestma field holds a guest number in its stored form, or stays empty
    // where the master is 0.
    for (const g& x : guests)
        h.guest(fixtures::house_fixture::guest_no(x.n), QStringLiteral("01"),
                {{"lastname", x.last}, {"firstname", x.first}, {"name2", QString::fromLatin1(x.first) + u' ' + QString::fromLatin1(x.last)},
                 {"match1", QString::fromLatin1(x.last).toUpper() + QStringLiteral(", ") + QString::fromLatin1(x.first).toUpper()},
                 {"street", x.street}, {"zip", x.zip}, {"city", x.city}, {"note", x.note}, {"nation1", "GB "},
                 {"guestma", x.master ? fixtures::house_fixture::guest_no(x.master) : QString()}});
    nelvform::set_installation(h.installation());
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1200, 760);
    main.show();
    if (mode == u"m_guest") {
        auto* d = new guests::m_guest;
        d->start();
        d->show_form();
    } else if (mode == u"m_pca") {
        auto* d = new guests::m_pca(QStringLiteral("AB1"));
        d->start();
        // The rows are put straight into the form's cursor, which is looked up after start(). The
        // grid is refreshed afterwards so that it shows them.
        d->session().at(QStringLiteral("w_allres")).refill(
            {{xbase::value(QStringLiteral("1001")), xbase::value(QStringLiteral("1 High Street")), xbase::value(QStringLiteral("Aberdeen"))},
             {xbase::value(QStringLiteral("1002")), xbase::value(QStringLiteral("2 High Street")), xbase::value(QStringLiteral("Aberdeen"))},
             {xbase::value(QStringLiteral("1003")), xbase::value(QStringLiteral("Flat 1, 3 High Street")), xbase::value(QStringLiteral("Dyce, Aberdeen"))}});
        d->grid->refresh_grid();
        d->show_form();
    } else {
        auto* f = new guests::s_guest;
        f->start();
        f->show_form(area);
        // The size is set on the form's parent, so this has to follow show_form(area).
        f->parentWidget()->resize(1150, 700);
        if (mode == u"address") {
            // The seek key is the six characters "001001" followed by the stored guest number. The
            // cursor must stand on guest 1230 before the buttons are refreshed and editing begins,
            // since the edit applies to the current row.
            f->cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + fixtures::house_fixture::guest_no(1230));
            f->bar->navrefresh();
            f->show_page(2);
            f->bar->cmdedit_click();
            // a guest typed without its post code yet: the duplicates of the whole file
            f->cursor(QStringLiteral("s_guest"))->replace(QStringLiteral("zip"), xbase::value(QString()));
            // The post code was changed in the cursor and not through a control, so form and page
            // are both refreshed by hand.
            f->refresh_form();
            f->page2()->refresh_page();
        }
    }
    // The timer is set before exec() but can only fire inside the event loop, 6 seconds after this
    // line.
    QTimer::singleShot(6000, &app, &QApplication::quit);
    return app.exec();
}
