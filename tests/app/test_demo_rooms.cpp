// The rooms page and the room plan on the demo installation, through hqdesk's own start-up
// and main window: the program made as `make run` makes it (--demo), a user signed on, the
// forms opened from the main window's actions and worked by their buttons, cells and menus.
// A room takes the beds the booking needs and the count can be typed; the plan extends a
// stay from its menu and opens a new reservation; the supervisor's reservation form works
// in the demo's house and switches houses through the picker.
#include <QtTest>

#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "app/every_form.h"
#include "config/config_forms.h"
#include "config/m_firm.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/form_control.h"
#include "framework/forms/grid_column.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/globals.h"
#include "guests/guests_forms.h"
#include "guests/m_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/plan_forms.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"
#include "shell/desk_dialogs.h"
#include "shell/desk_program.h"
#include "shell/main_window.h"
#include "desk_api/reser_pool.h"
#include "shell/signon.h"
#include "shell/signon_throttle.h"
#include "shell/start_arguments.h"
#include "fixtures/quiet_dialogs.h"
#include "fixtures/test_store.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// The demo's bookings lie in January 2027; the desk works as on the 2nd of January.
const QDateTime k_now(QDate(2027, 1, 2), QTime(9, 0));

QString shown(const xbase::value& v)
{
    if (v.is_numeric())
        return v.number().normalized().to_qstring();
    if (v.is_datetime())
        return v.as_datetime().to_qdatetime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    if (v.is_date())
        return v.as_date().to_qdate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.is_logical())
        return v.logical() ? s("T") : s("F");
    return v.is_text() ? v.text().trimmed() : QString();
}

// A double-click as the window system gives it: a click, then the second press as a
// double-click, and its release.
void double_click(QWidget* w, const QPoint& at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Answers the house picker, once it is open, with the house `firm` of its list.
void pick_house(const QString& firm)
{
    QTimer::singleShot(0, [firm] {
        config::m_firm* picker = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<config::m_firm*>(w); m && m->isVisible())
                picker = m;
        if (!picker) {
            pick_house(firm);
            return;
        }
        QAbstractItemView& grid = *picker->firmGrid;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            if (grid.model()->index(r, 1).data().toString().trimmed() == firm)
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(r, 2)).center());
        picker->cmdOk->click();
    });
}

// hqdesk on a new demo installation, as `make run` starts it.
struct demo_desk {
    QTemporaryDir dir;
    std::unique_ptr<shell::desk_program> p;
    QStringList told;

    demo_desk()
    {
        framework::g() = {};
        os::clock::set(k_now);
        shell::desk_program::options o;
        o.args = shell::start_arguments::parse({s("--demo"), s("--supervisor-password=hostel")});
        o.root = dir.path();
        test_store::place(o.root);
        o.show = false;
        o.terminal = os::terminal_session::from(QProcessEnvironment(), s("DESK1"));
        o.dialogs = std::make_unique<fixtures::quiet_dialogs>();
        p = std::make_unique<shell::desk_program>(std::move(o));
        if (!p->start())
            qFatal("the demo desk did not start");
        forms::messages::set_responder([this](const forms::question& q) {
            told << q.row + u' ' + q.message;
            return 1;
        });
    }
    ~demo_desk()
    {
        forms::messages::set_responder({});
        forms::shortcut_menu::set_responder({});
        desk_api::reser_pool::as_reser().clear();
        for (QMdiSubWindow* w : p->window().area().subWindowList())
            delete w;
        p.reset();
        os::clock::reset();
    }

    bool sign_on(const QString& user)
    {
        shell::signon so(p->session(), p->root(), p->throttle());
        if (!so.sign_on(user, s("hostel"), {}).signed_on)
            return false;
        p->after_sign_on();
        for (QMdiSubWindow* w : p->window().area().subWindowList())
            delete w;  // what the sign-on opened
        return true;
    }

    // The form the action of the main window opened.
    template <class F>
    F* open(const QString& action)
    {
        p->run_action(action);
        QMdiSubWindow* w = p->window().area().subWindowList().isEmpty() ? nullptr : p->window().area().subWindowList().last();
        return w ? dynamic_cast<F*>(w->widget()) : nullptr;
    }

    // The room plan from the main window, on the demo's January.
    plan::a_calendar06& plan()
    {
        auto* host = open<plan::a_calendar>(s("a_calendar"));
        if (!host)
            qFatal("no room plan");
        p->window().show();
        host->resize(1400, 700);
        host->set_first_day(xbase::date::from_qdate(QDate(2027, 1, 1)));
        auto* g = dynamic_cast<plan::a_calendar06*>(host->active_grid());
        if (!g)
            qFatal("no bed plan");
        return *g;
    }
    // The point of day `day` (of the plan's period, 1 = its first day) in the row of bed
    // `bed` of `room`.
    static QPoint day_cell(plan::a_calendar06& g, const char* room, int bed, int day)
    {
        const auto& m = g.plan_model();
        for (int r = 0; r < m.rowCount(); ++r) {
            const auto* x = m.row_at(r);
            if (x->room.trimmed() == s(room) && (x->room_row() || x->bedkey.trimmed().toInt() == bed)) {
                const QModelIndex at = g.model()->index(r, 4 + day);
                g.scrollTo(at);
                return g.visualRect(at).center();
            }
        }
        qFatal("no row of %s", room);
    }

    // The reservation form from the main window on the demo's reservation `reg`, edited on
    // its rooms page; the window shown at the size it opens with.
    reservation::s_reser* rooms_of(int reg)
    {
        auto* f = open<reservation::s_reser>(s("#start_reser"));
        if (!f)
            qFatal("no reservation form");
        p->window().show();
        const int record = f->ident(QStringLiteral("0010020000000") + QString::number(reg) + QStringLiteral("001"));
        f->recno(record);
        f->btns->leave_ends();
        f->btns->navrefresh(true, false);
        f->reser_pages()->set_active_page(7);
        f->btns->cmdedit_click();
        if (!f->btns->editmode())
            qFatal("not editing");
        f->refresh_form();
        // the grid takes the focus, as the user's first click gives it
        grid(*f).setFocus();
        grid(*f).when();
        return f;
    }
    static int column(reservation::s_reser_room& g, const char* name)
    {
        const forms::grid_column* c = g.column_named(s(name));
        return c ? c->column() : -1;
    }
    static reservation::s_reser_room& grid(reservation::s_reser& f)
    {
        return *f.findChild<reservation::s_reser_room*>(s("i_roomgrid"));
    }
    // The centre of the cell of `room` in the grid's column `field` (a column of w_roomres).
    static QPoint cell(reservation::s_reser& f, const char* room, const char* field)
    {
        reservation::s_reser_room& g = grid(f);
        if (!g.go_room(s(room)))
            qFatal("no room %s", room);
        const int column = demo_desk::column(g, field);
        const QModelIndex at = g.model()->index(g.currentIndex().row(), column);
        g.scrollTo(at);
        return g.visualRect(at).center();
    }
    // What the path holds in `room`: "beds+fill-up beds".
    static QString held(reservation::s_reser& f, const char* room)
    {
        db::cursor& w = f.session().at(s("w_roomres"));
        grid(f).go_room(s(room));
        return w.number(s("beds")).normalized().to_qstring() + u'+' + w.number(s("bfill")).normalized().to_qstring();
    }

    // A second session over the installation, as another process reads it.
    QList<QStringList> rows(const QString& sql, const std::vector<xbase::value>& params = {})
    {
        db::session other(std::make_shared<db::installation>(p->root(), p->installation()->schema_ptr()));
        QList<QStringList> out;
        other.read_rows(sql, params, [&](const std::vector<xbase::value>& r) {
            QStringList line;
            for (const xbase::value& v : r)
                line << shown(v);
            out << line;
            return true;
        });
        return out;
    }
};

}  // namespace

class test_demo_rooms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        app::register_every_form();
        // the guest question of a new reservation: for later, as its Esc answers it
        guests::m_guest::driver() = [](guests::m_guest& q) { q.choose(3); };
    }

    // A double-click on a room, or on its count cell, books the beds the stay needs, once;
    // a count typed over the Beds cell is booked bed by bed; the saved booking is read by
    // another session.
    void room_takes_the_beds_needed()
    {
        demo_desk d;
        QVERIFY(d.sign_on(s("DEMO")));
        // MILLER, two guests in the 8-bed dorm D1
        reservation::s_reser* f = d.rooms_of(1);
        reservation::s_reser_room& g = d.grid(*f);
        QCOMPARE(d.held(*f, "D1"), s("2+0"));
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.cell(*f, "D1", "beds"));
        QCOMPARE(d.held(*f, "D1"), s("0+0"));
        for (const char* field : {"room", "beds"}) {
            const QPoint at = d.cell(*f, "D1", field);
            double_click(g.viewport(), at);
            QCOMPARE(d.held(*f, "D1"), s("2+0"));
            QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.cell(*f, "D1", "beds"));
        }
        // typed: 3, then back to 2
        for (const char* typed : {"3", "2"}) {
            QVERIFY(g.go_room(s("D1")));
            g.setCurrentIndex(g.model()->index(g.currentIndex().row(), d.column(g, "beds")));
            QTest::keyClicks(&g, s(typed));
            auto* box = g.viewport()->findChild<QLineEdit*>(s("i_count"));
            QVERIFY(box);
            QCOMPARE(box->text(), s(typed));
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(d.held(*f, "D1"), s(typed) + s("+0"));
        }
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.rows(s("SELECT room, beds FROM s_reser_hq WHERE ident = '00100200000001001'")),
                 (QList<QStringList>{{s("D1"), s("2")}}));
    }

    // The rooms page at the size the form opens with: the commands of a row in sight, the
    // views' buttons named by their texts; the room-type view clears its requests in a
    // house whose beds follow them.
    void rooms_page_as_shown()
    {
        demo_desk d;
        QVERIFY(d.sign_on(s("DEMO")));
        reservation::s_reser* f = d.rooms_of(1);
        reservation::s_reser_room& g = d.grid(*f);
        g.scrollTo(g.model()->index(0, 0));
        for (const char* field : {"cmdin", "cmdout", "cmdplus", "cmdminus"}) {
            const int c = d.column(g, field);
            QVERIFY2(!g.isColumnHidden(c), field);
            QVERIFY2(g.columnViewportPosition(c) + g.columnWidth(c) <= g.viewport()->width(), field);
        }
        auto* page = forms::find_page<reservation::rooms_page>(*f)->Pageframe1;
        QCOMPARE(page->cmdroom->text(), s("Room types"));
        page->cmdroom->click();
        QCOMPARE(page->activepage(), 2);
        QCOMPARE(page->cmdbed->text(), s("Persons and beds"));
        // the room types of the house, by name
        QCOMPARE(page->page2->findChild<QLabel*>(s("rtr1"))->text(), s("Dormitory, 8 beds"));
        QVERIFY(!page->page2->findChild<QLabel*>(s("rtr4"))->isVisibleTo(page));
        QVERIFY(!page->cmddelrt->isVisibleTo(page));   // the beds do not follow the requests here
    }

    // In a house whose beds follow the room-type requests the clear button takes every
    // request back, and the stay's beds with them.
    void requests_cleared()
    {
        demo_desk d;
        {
            db::session s2(d.p->installation());
            db::cursor& firm = s2.open(s("s_firm"));
            firm.set_order(s("lkey"));
            QVERIFY(firm.seek(s("001002"), db::seek_mode::exact));
            firm.replace(s("housetype2"), xbase::value(s("    K")));
            firm.save();
        }
        QVERIFY(d.sign_on(s("DEMO")));
        // OKAFOR's bed in D3 given back: nothing is booked
        reservation::s_reser* f = d.rooms_of(2);
        reservation::s_reser_room& g = d.grid(*f);
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.cell(*f, "D3", "beds"));
        QCOMPARE(d.held(*f, "D3"), s("0+0"));
        auto* page = forms::find_page<reservation::rooms_page>(*f)->Pageframe1;
        page->cmdroom->click();
        QVERIFY(page->cmddelrt->isVisibleTo(page) && page->cmddelrt->isEnabled());
        auto* wanted = page->page2->findChild<QDoubleSpinBox*>(s("i_rtr2"));
        QVERIFY(wanted);
        auto& box = dynamic_cast<forms::form_control&>(*wanted);
        QVERIFY(forms::input(box, xbase::value(xbase::decimal(3))));
        db::cursor& path = f->session().at(s("s_reser_p"));
        QCOMPARE(path.number(s("rtr2")).to_int(), 3LL);
        QCOMPARE(path.number(s("beds")).to_int(), 3LL);
        page->cmddelrt->click();
        QCOMPARE(path.number(s("rtr2")).to_int(), 0LL);
        QCOMPARE(path.number(s("beds")).to_int(), 0LL);
    }

    // The plan's New: a reservation form adds a reservation over the period shown.
    void new_reservation_from_the_plan()
    {
        demo_desk d;
        QVERIFY(d.sign_on(s("DEMO")));
        plan::a_calendar06& g = d.plan();
        auto* host = dynamic_cast<plan::a_calendar*>(g.form());
        QVERIFY(host);
        host->set_nights(3);
        auto* rs = host->findChild<QPushButton*>(s("cmdrs"));
        QVERIFY(rs && rs->isEnabled());
        int asked = 0;
        guests::m_guest::driver() = [&asked](guests::m_guest& q) {
            ++asked;
            q.choose(3);
        };
        rs->click();
        guests::m_guest::driver() = [](guests::m_guest& q) { q.choose(3); };
        QCOMPARE(asked, 1);  // the new reservation asks for its guest, then takes the plan's dates
        reservation::s_reser* f = nullptr;
        for (QMdiSubWindow* w : d.p->window().area().subWindowList())
            if (auto* r = dynamic_cast<reservation::s_reser*>(w->widget()))
                f = r;
        QVERIFY(f);
        QVERIFY(f->btns->editmode());
        QCOMPARE(f->corg + f->cfirm, s("001002"));
        QCOMPARE(f->reser_pages()->active_page(), 2);
        db::cursor& path = f->session().at(s("s_reser_p"));
        QCOMPARE(path.day(s("arrival")), xbase::date::from_qdate(QDate(2027, 1, 1)));
        QCOMPARE(path.day(s("departure")), xbase::date::from_qdate(QDate(2027, 1, 4)));
    }

    // "Extend by nights" on the plan: the stay gets its night more on the stay page, the
    // billing page shows it for the save, and head and path keep the same nights and
    // departure; the heading entry above it is none to choose.
    void extend_from_the_plan()
    {
        demo_desk d;
        QVERIFY(d.sign_on(s("DEMO")));
        plan::a_calendar06& g = d.plan();
        QStringList offered;
        int menus = 0;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
            forms::shortcut_menu::choice c;
            if (menus++ == 0) {
                for (const auto& e : m.entries(c.menu))
                    if (e.enabled && !e.divider)
                        offered << e.key;
                c.bar = 30;   // Extend by nights...
            } else {
                c.bar = 1;    // 1 night
            }
            return c;
        });
        // MILLER, reservation 1: D1 from the 5th of January, 3 nights
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.day_cell(g, "D1", 1, 5));
        QCOMPARE(menus, 2);
        QVERIFY2(!offered.contains(s("popup02029")), qPrintable(offered.join(u' ')));
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        reservation::s_reser* f = nullptr;
        for (int i = 1; i <= pool.size(); ++i)
            if (pool.ops(i) && pool.ops(i)->reser_editmode())
                f = dynamic_cast<reservation::s_reser*>(pool.at(i));
        QVERIFY(f);
        QCOMPARE(f->reser_pages()->active_page(), 11);
        QTest::qWait(300);   // the window's events, as the user's pause gives them
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        const auto head = d.rows(s("SELECT nights, departure FROM s_reser WHERE ident = '00100200000001001'"));
        const auto path = d.rows(s("SELECT nights, departure FROM s_reser_p WHERE ident = '00100200000001001'"));
        QCOMPARE(path, (QList<QStringList>{{s("4"), s("2027-01-09 11:00")}}));
        QCOMPARE(head, path);
    }

    // The supervisor works in the demo's house; the picker takes the form to another house
    // and back.
    void supervisor_works_in_the_demo_house()
    {
        demo_desk d;
        QVERIFY(d.sign_on(s("SUPERVISOR")));
        auto* f = d.open<reservation::s_reser>(s("#start_reser"));
        QVERIFY(f);
        QCOMPARE(f->corg + f->cfirm, s("001002"));
        QVERIFY(f->btns->cmdFirm->text().contains(s("Harbour Hostel")));
        pick_house(s("001"));
        f->btns->cmdFirm->click();
        QCOMPARE(f->corg + f->cfirm, s("001001"));
        QVERIFY(f->btns->cmdFirm->text().contains(s("Main house")));
        pick_house(s("002"));
        f->btns->cmdFirm->click();
        QCOMPARE(f->corg + f->cfirm, s("001002"));
        // the list shows the house's reservations
        db::cursor& r = f->session().at(s("s_reser"));
        QVERIFY(r.go_top() && !r.eof());
        QCOMPARE(r.text(s("firm")), s("002"));
    }
};

QTEST_MAIN(test_demo_rooms)
#include "test_demo_rooms.moc"
