// The reservation search bar on its form: the inputs that search and those that do not,
// more days, the bar's height, the first activation, the dock of the main window, and the
// house switch into another installation and back, each reading its own tables. Both stores.
#include <QtTest>

#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QLineEdit>
#include <QPushButton>

#include "desklists/m_searchtool.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "desklists/desklists_forms.h"

using desklists::m_searchtool;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Writes one stay as three records tied together by house, ident and position: the reservation,
// its path and its room. The house is an argument because the same helper fills 001/001 in one
// installation and 001/003 in the other.
void stay(house_fixture& h, const QString& org, const QString& firm, const char* tag, const char* match1, const char* room,
          xbase::date arrival, int nights)
{
    // The tag also yields the reservation number: the part after its first letter, padded to ten
    // places. R1 therefore appears as HARBOUR/1 and R9 as SUMMIT/9.
    const QString ident = house_fixture::ident(s(tag));
    h.insert(s("s_reser"), {{s("org"), org}, {s("firm"), firm}, {s("ident"), ident}, {s("reg"), xbase::padl(s(tag).mid(1), 10)},
                            {s("guest_g"), house_fixture::guest_no(1)}, {s("match1"), s(match1)}, {s("regcode"), s("21")},
                            {s("count"), dec("1")}});
    // Times are set at 14:00 for arrival and 10:00 for departure. HARBOUR, arriving on 9 June for
    // 3 nights, leaves on 12 June at 10:00.
    h.insert(s("s_reser_p"), {{s("org"), org}, {s("firm"), firm}, {s("ident"), ident}, {s("position"), dec("1")}, {s("count"), dec("1")},
                              {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                              {s("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10)},
                              {s("nights"), xbase::decimal(nights)}, {s("number"), dec("1")}});
    h.insert(s("s_reser_hq"), {{s("org"), org}, {s("firm"), firm}, {s("ident"), ident}, {s("position"), dec("1")}, {s("room"), s(room)}});
}

// The own installation holds house 001/001 and names 001/003 as a house of the other one.
struct two_installations {
    house_fixture own, other;

    two_installations()
    {
        // The globals outlive a single test, so they are reset first; values left by an earlier
        // test would otherwise decide where the bar starts.
        framework::g() = {};
        auto& g = framework::g();
        g.run.g_autostart = true;
        g.user.g_user = s("ANNA      ");
        g.user.g_userorg = s("001");
        g.user.g_userfirm = s("001");
        g.inst.g_org = s("001");
        g.inst.g_firm = s("001");
        g.inst.g_reseredit = s("N");
        own.house({{s("checkouth"), dec("10")}});
        // This record holds only what the own installation knows of the other house: a name and,
        // in fuser12, the root folder of the installation where its data lies. The switch to
        // 001/003 must end up at that root.
        own.house_of(s("001"), s("003"), {{s("descript"), s("Mountain Lodge")}, {s("fuser12"), other.root()}});
        // Both installations use the code 21 with different descriptions, so the text shows which
        // code table was read.
        own.code(s("regcode"), s("21"), {}, s("Booking"));
        own.guest(house_fixture::guest_no(1), s("G1"), {{s("name1"), s("Miller")}, {s("city"), s("Berlin")}});
        stay(own, s("001"), s("001"), "R1", "HARBOUR", "101", ymd(2030, 6, 9), 3);
        // QUAY arrives on 12 June, after the day the tests look at, so it can appear only with
        // more days switched on.
        stay(own, s("001"), s("001"), "R2", "QUAY", "102", ymd(2030, 6, 12), 2);
        // The name differs from the one in the own installation on purpose: the house button must
        // show this one after the switch.
        other.house_of(s("001"), s("003"), {{s("descript"), s("Mountain Lodge (remote)")}, {s("checkouth"), dec("10")}});
        other.code(s("regcode"), s("21"), {}, s("Lodge booking"));
        // The guest is stored under 001/003 itself, because the search finds a stay through its
        // customer's record.
        other.insert(s("s_guest"), {{s("org"), s("001")}, {s("firm"), s("003")}, {s("guest"), house_fixture::guest_no(1)},
                                    {s("guestcode"), s("G1")}, {s("name1"), s("Alpine")}, {s("city"), s("Chur")}});
        stay(other, s("001"), s("003"), "R9", "SUMMIT", "301", ymd(2030, 6, 9), 3);
        // Forms opened from here on work on the own installation, so a test creates this fixture
        // before its bar.
        nelvform::set_installation(std::make_shared<db::installation>(own.root(), house_fixture::schema()));
    }
    // The body of a destructor runs before the members are destroyed, so the forms' installation
    // is released while the folders of both fixtures still exist.
    ~two_installations() { nelvform::set_installation({}); }
};

// The canonical path resolves links and relative parts, so two spellings of the same folder
// compare as equal.
QString root_of(const nelvform& f) { return QFileInfo(f.session().inst().root()).canonicalFilePath(); }

// The matchcodes of the rows found, in their order.
QStringList found(m_searchtool& bar)
{
    QStringList out;
    db::cursor& c = bar.result();
    // This moves the bar's own result cursor, the one its grid is bound to, and leaves it behind
    // the last row.
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
        out << c.text(s("text")).trimmed();
    return out;
}

// Looks a control up by its name on the form. A missing name ends the whole run with that name in
// the message, so callers can use the reference without a check; it belongs to the form.
forms::form_control& control(nelvform& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    if (!c)
        qFatal("no control %s", name);
    return *c;
}

// Starts the bar and sets its moment to 10 June, 09:00. That is before the 10:00 check-out, so the
// night of 9 June counts and HARBOUR is in the house. Entering the moment does not search, hence
// the explicit fillgrid; without it the result would still be that of the starting moment.
std::unique_ptr<m_searchtool> open_bar()
{
    auto bar = std::make_unique<m_searchtool>();
    bar->start_bar();
    forms::input(control(*bar, "i_date"), xbase::datetime::from_parts(ymd(2030, 6, 10), 9));
    bar->fillgrid();
    return bar;
}

}  // namespace

// Each test declares its fixture before the bar or window. Locals are destroyed in reverse order,
// so the widgets go first, while the installations they read are still there.
class test_search_bar : public QObject {
    Q_OBJECT

private slots:
    void starts_in_the_users_house_and_searches_once()
    {
        two_installations d;
        // The bar is built by hand because open_bar runs a further search, which would spoil the
        // count of one checked below.
        auto bar = std::make_unique<m_searchtool>();
        bar->start_bar();
        QCOMPARE(bar->corg, s("001"));
        QCOMPARE(bar->cfirm, s("001"));
        QCOMPARE(bar->searches(), 1);
        QCOMPARE(control(*bar, "i_stype").value().text().trimmed(), s("25"));  // the rule's default
        QCOMPARE(control(*bar, "d_stype").value().text().trimmed(), s("Name"));
        QCOMPARE(control(*bar, "i_moredays").value().logical(), false);
        // The grid shows the result cursor itself, not a copy, so a new search reaches it without
        // binding it anew.
        QCOMPARE(bar->grid()->source(), &bar->result());
        QCOMPARE(bar->house_button()->objectName(), s("cmdfirm"));
        QVERIFY(bar->house_button()->text().startsWith(s("001/001")));
    }

    void inputs_that_search_and_those_that_do_not()
    {
        two_installations d;
        auto bar = open_bar();
        const int before = bar->searches();
        // the moment and the kind wait for a search
        QVERIFY(forms::input(control(*bar, "i_stype"), s("21")));
        // Choosing the kind leaves the count alone, yet its description beside it changes at once.
        QCOMPARE(bar->searches(), before);
        QCOMPARE(control(*bar, "d_stype").value().text().trimmed(), s("Room"));
        // the text searches when it is entered and again when it is left
        QVERIFY(forms::input(control(*bar, "i_string"), s("10")));
        // Entering and leaving the field can each search, so the test asks for at least one more
        // and does not fix the number.
        QVERIFY(bar->searches() >= before + 1);
        // Both rooms, 101 and 102, begin with 10; QUAY is missing because of its arrival, not its
        // room.
        QCOMPARE(found(*bar), QStringList{s("HARBOUR/1")});
        // more days searches at once and lists the later arrival too, by arrival
        const int now = bar->searches();
        QVERIFY(forms::input(control(*bar, "i_moredays"), true));
        QCOMPARE(bar->searches(), now + 1);
        QCOMPARE(found(*bar), (QStringList{s("HARBOUR/1"), s("QUAY/2")}));
        QVERIFY(forms::input(control(*bar, "i_moredays"), false));
        // Switching more days off must search as well, or QUAY would stay in the list.
        QCOMPARE(found(*bar), QStringList{s("HARBOUR/1")});
        // Enter searches too, with the text as typed so far
        QVERIFY(forms::input(control(*bar, "i_stype"), s("25")));
        QVERIFY(forms::input(control(*bar, "i_string"), QString()));
        // The count is taken after the text was cleared, as that input may search too; the
        // difference then comes from the Enter key alone.
        const int enter = bar->searches();
        QTest::keyClick(bar.get(), Qt::Key_Return);
        QCOMPARE(bar->searches(), enter + 1);
        QCOMPARE(found(*bar), QStringList{s("HARBOUR/1")});
        // The next steps type into the real field, which needs a visible bar to take the focus.
        bar->show();
        auto* text = static_cast<QLineEdit*>(control(*bar, "i_string").widget());
        text->setFocus();
        QTest::keyClicks(text, s("qu"));
        QCOMPARE(text->text(), s("QU"));  // typed in upper case
        // QUAY arrives later than the day searched, so without more days the matchcode QU would
        // find nothing.
        QVERIFY(forms::input(control(*bar, "i_moredays"), true));
        QTest::keyClick(text, Qt::Key_Return);
        // HARBOUR is gone from the list, which shows that Enter used the letters still being typed
        // in the field.
        QCOMPARE(found(*bar), QStringList{s("QUAY/2")});
        // the first activation only marks the bar, the next ones search
        const int act = bar->searches();
        bar->activate_bar();
        QCOMPARE(bar->searches(), act);
        bar->activate_bar();
        QCOMPARE(bar->searches(), act + 1);
    }

    void height_within_its_bounds()
    {
        two_installations d;
        auto bar = open_bar();
        int grown = 0;
        // The limit of 40 steps turns a grow() that never refuses into a failed test instead of an
        // endless loop.
        while (bar->grow())
            QVERIFY(++grown < 40);
        // Growing stops with the first height that reaches the upper bound, so it may pass the
        // bound, but by less than one row. Shrinking mirrors this at the lower bound.
        QVERIFY(bar->container_height() >= m_searchtool::highest);
        QVERIFY(bar->container_height() < m_searchtool::highest + m_searchtool::row_height);
        QCOMPARE(bar->height(), bar->container_height());
        int shrunk = 0;
        while (bar->shrink())
            QVERIFY(++shrunk < 40);
        QVERIFY(bar->container_height() <= m_searchtool::lowest);
        QVERIFY(bar->container_height() > m_searchtool::lowest - m_searchtool::row_height);
        // The loop has already ended on one refusal; a further call at the lower bound must refuse
        // again.
        QVERIFY(!bar->shrink());
    }

    void house_switch_to_another_installation_and_back()
    {
        two_installations d;
        auto bar = open_bar();
        const QString own_root = root_of(*bar);
        QCOMPARE(found(*bar), QStringList{s("HARBOUR/1")});
        // the same house is no switch and no search
        const int same = bar->searches();
        // The key is the two house numbers joined, 001 and 001. Staying in the same house still
        // reports success.
        QVERIFY(bar->switch_house(s("001001")));
        QCOMPARE(bar->searches(), same);

        QVERIFY(bar->switch_house(s("001003")));
        QCOMPARE(root_of(*bar), QFileInfo(d.other.root()).canonicalFilePath());
        QVERIFY(!bar->localdb());
        QCOMPARE(bar->cfirm, s("003"));
        QVERIFY(bar->house_button()->text().contains(s("Mountain Lodge (remote)")));
        // No fillgrid is called here: the switch has searched by itself, and SUMMIT's stay on 9
        // June shows that the moment set in open_bar was kept.
        QCOMPARE(found(*bar), QStringList{s("SUMMIT/9")});
        // the grid is bound to the result again and the types are the other installation's
        QCOMPARE(bar->grid()->source(), &bar->result());
        QCOMPARE(bar->session().at(s("w_regcode")).visible_count(), 1LL);
        // This reference is used again after the switch back, so it relies on the session
        // refilling the same w_regcode cursor and not replacing it.
        db::cursor& types = bar->session().at(s("w_regcode"));
        QVERIFY(types.go_top());
        QCOMPARE(types.text(s("descript")).trimmed(), s("Lodge booking"));
        QCOMPARE(bar->grid()->model_().rowCount(), 1);

        QVERIFY(bar->switch_house(s("001001")));
        QCOMPARE(root_of(*bar), own_root);
        QVERIFY(bar->localdb());
        QCOMPARE(found(*bar), QStringList{s("HARBOUR/1")});
        QVERIFY(types.go_top());
        QCOMPARE(bar->session().at(s("w_regcode")).text(s("descript")).trimmed(), s("Booking"));
        // The grid's model must follow the switch as well; a row count of 1 shows no rows of the
        // other house were left beside HARBOUR.
        QCOMPARE(bar->grid()->model_().rowCount(), 1);
    }

    void docked_once_in_the_main_window()
    {
        two_installations d;
        // The registry opens a form by its name, so m_search has to be registered before the open
        // call below.
        desklists::register_forms();
        QMainWindow w;
        w.resize(900, 600);
        auto* area = new QMdiArea(&w);
        w.setCentralWidget(area);
        // The area inside the window is passed, not the window itself; the bar still has to end up
        // as a dock of the surrounding main window.
        QVERIFY(forms::form_registry::open(s("m_search"), area));
        QDockWidget* dock = m_searchtool::open_dock();
        QVERIFY(dock);
        QCOMPARE(dock->objectName(), s("m_search"));
        QCOMPARE(w.dockWidgetArea(dock), Qt::TopDockWidgetArea);
        QVERIFY(!dock->isAreaAllowed(Qt::LeftDockWidgetArea));
        QVERIFY(!dock->isAreaAllowed(Qt::RightDockWidgetArea));
        auto* bar = qobject_cast<m_searchtool*>(dock->widget());
        QVERIFY(bar);
        // a second opening shows the same bar
        QCOMPARE(m_searchtool::open_in(&w), bar);
        // Counting the docks shows that the second opening did not add an empty one next to the
        // first.
        QCOMPARE(w.findChildren<QDockWidget*>().size(), 1);
        // its close button releases bar and dock
        QPointer<QDockWidget> gone = dock;
        QMetaObject::invokeMethod(static_cast<QPushButton*>(forms::find_control(bar, s("cmdClose"))->widget()), "click");
        // The dock may be deleted only once control is back in the event loop. QTRY_VERIFY keeps
        // processing events while it waits, and the QPointer turns null when the dock is gone.
        QTRY_VERIFY(gone.isNull());
        QVERIFY(!m_searchtool::open_dock());
        // a bar still open when the window goes goes with it
        {
            // The inner block ends the window's life with its bar still docked. Afterwards
            // open_dock must return null and not a pointer to the deleted dock.
            QMainWindow second;
            QVERIFY(m_searchtool::open_in(&second));
            QVERIFY(m_searchtool::open_dock());
        }
        QVERIFY(!m_searchtool::open_dock());
        // The registry is shared by the whole program, so the entry is taken out again at the end
        // of the test.
        forms::form_registry::remove(s("m_search"));
    }
};

// The bar is made of widgets, so this test needs the full application object and not just the core
// one.
QTEST_MAIN(test_search_bar)
#include "test_search_bar.moc"
