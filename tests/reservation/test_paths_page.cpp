// The paths page of the reservation form: adding, copying and deleting paths with the
// buttons and the path menu, the grid's current path as the form's (the path left in edit
// mode has its day rows rebuilt first), the check-in state menu, and the refusal of a path
// beyond position 999; on the files and on the server.
#include <QtTest>

#include <QContextMenuEvent>
#include <QPushButton>

#include "reser_desk.h"
#include "framework/forms/nelvgridbase.h"
#include "reservation/form/paths_page.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::ymd;
using reser_test::desk;
using reser_test::g;
using xbase::value;

namespace {

QString R1 = QStringLiteral("R1");

// "position:count" of R1's paths in the form's buffer, in key order.
QString paths(reservation::s_reser& f)
{
    return reser_test::lines(f.session().at(QStringLiteral("s_reser_p")), QStringLiteral("lkey"), reser_test::r1(), [](db::cursor& p) {
               return QStringLiteral("%1:%2").arg(p.number(QStringLiteral("position")).to_int()).arg(p.number(QStringLiteral("count")).to_int());
           })
        .join(u',');
}

int current_position(reservation::s_reser& f) { return int(f.session().at(QStringLiteral("s_reser_p")).number(QStringLiteral("position")).to_int()); }

void click(reservation::paths_page& page, const char* button)
{
    reser_test::control<QPushButton>(&page, QString::fromLatin1(button)).click();
}

}  // namespace

class test_paths_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init() { reser_test::sign_on(); }

    // Positions 1 and 3 (2 deleted before): an add takes 4 and count 3, with the guest
    // code's board type; a copy of the 10th-15th path arrives on the 15th with no nights,
    // the same departure and the same rooms; deleting the middle path renumbers the rest
    // and leaves the first path current. The save keeps it all.
    void add_copy_delete()
    {
        desk d;
        d.h.code(QStringLiteral("guestcode"), QStringLiteral("HB"), QString(114, u' ') + QStringLiteral("HP"), QStringLiteral("Half board"));
        d.h.guest(g(2), QStringLiteral("HB"), {{QStringLiteral("name1"), QStringLiteral("Blue Tours")}});
        d.h.reservation(R1, QStringLiteral("1"), g(2), {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("count"), dec("2")}});
        d.h.path(R1, 1, ymd(2030, 6, 10), 5, 2);
        d.h.path(R1, 3, ymd(2030, 6, 20), 2, 2, {{QStringLiteral("count"), dec("2")}});
        d.h.booking(R1, 1, QStringLiteral("101"));
        d.h.booking(R1, 1, QStringLiteral("102"));
        d.ready();
        auto f = d.edit(9);
        reservation::paths_page* page = forms::find_page<reservation::paths_page>(*f);
        QVERIFY(page);
        QCOMPARE(page->grid()->model_().rowCount(), 2);

        click(*page, "i_cmdAdd");
        QCOMPARE(paths(*f), QStringLiteral("1:1,3:2,4:3"));
        QCOMPARE(current_position(*f), 4);
        QCOMPARE(f->session().at(QStringLiteral("s_reser_p")).text(QStringLiteral("boardtype")), QStringLiteral("HP"));
        QCOMPARE(f->session().at(QStringLiteral("s_reser")).number(QStringLiteral("count")).to_int(), 3);
        QCOMPARE(page->grid()->model_().rowCount(), 3);

        // copy path 1 (10th to 15th)
        f->path(1);
        f->refresh_form();
        click(*page, "i_cmdcopy");
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        QCOMPARE(current_position(*f), 5);
        QCOMPARE(p.day(QStringLiteral("arrival")), ymd(2030, 6, 15));
        QCOMPARE(p.day(QStringLiteral("departure")), ymd(2030, 6, 15));
        QCOMPARE(p.number(QStringLiteral("nights")).to_int(), 0);

        // delete the middle one of the first three
        f->path(3);
        f->refresh_form();
        click(*page, "i_cmdDel");
        QCOMPARE(paths(*f), QStringLiteral("1:1,4:2,5:3"));
        QCOMPARE(current_position(*f), 1);

        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(QStringLiteral("s_reser_p")), 3LL);
        QCOMPARE(d.stored(QStringLiteral("s_reser_p"), QStringLiteral("position = 3")), 0LL);
        QCOMPARE(d.stored(QStringLiteral("s_reser_hq"), QStringLiteral("position = 5")), 2LL);
    }

    // With one path the delete button does nothing and the menu offers no delete; in
    // browse mode the buttons do nothing. The menu's add gives the path its defaults.
    void last_path_and_menu()
    {
        desk d;
        d.h.reservation(R1, QStringLiteral("1"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}});
        d.h.path(R1, 1, ymd(2030, 6, 10), 2, 2);
        d.ready();
        auto f = d.open(9);
        reservation::paths_page* page = forms::find_page<reservation::paths_page>(*f);
        page->add_path();
        QCOMPARE(paths(*f), QStringLiteral("1:1"));
        f->btns->cmdedit_click();
        f->refresh_form();
        click(*page, "i_cmdDel");
        QCOMPARE(paths(*f), QStringLiteral("1:1"));
        QString offered;
        reser_test::menu_answer(0, &offered);
        QCOMPARE(page->path_menu(QPoint()), 0);
        QCOMPARE(offered, QStringLiteral("3,1"));   // copy and add, no delete
        reser_test::menu_answer(1);
        QCOMPARE(page->path_menu(QPoint()), 2);
        QCOMPARE(paths(*f), QStringLiteral("1:1,2:2"));
        reser_test::menu_answer(0, &offered);
        page->path_menu(QPoint());
        QCOMPARE(offered, QStringLiteral("3,1,2"));
        // the menu key on the path number opens the same menu: its copy copies
        reser_test::menu_answer(3);
        nelvgridbase* grid = page->grid();
        grid->setCurrentIndex(grid->model_().index(0, 0));
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), grid->viewport()->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(grid->viewport(), &key);
        QCOMPARE(paths(*f), QStringLiteral("1:1,2:2,3:3"));
    }

    // The grid's current path is the form's; moving on in edit mode rebuilds the day rows
    // of the path left before the other becomes current. In browse mode nothing is derived.
    void grid_moves_the_form()
    {
        desk d;
        d.h.reservation(R1, QStringLiteral("1"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("count"), dec("2")}});
        d.h.path(R1, 1, ymd(2030, 6, 10), 3, 2);
        d.h.path(R1, 2, ymd(2030, 6, 13), 2, 2);
        d.ready();
        auto f = d.open(9);
        reservation::paths_page* page = forms::find_page<reservation::paths_page>(*f);
        nelvgridbase* grid = page->grid();
        db::cursor& days = f->session().at(QStringLiteral("s_reser_d"));
        const auto day_rows = [&](int position) {
            return days.count([&](const db::cursor& c) {
                return c.text(QStringLiteral("ident")) == fixtures::house_fixture::ident(R1)
                       && c.number(QStringLiteral("position")).to_int() == position;
            });
        };
        grid->setCurrentIndex(grid->model_().index(1, 2));
        QCOMPARE(current_position(*f), 2);
        QCOMPARE(day_rows(1), 0LL);   // browse: nothing derived

        f->btns->cmdedit_click();
        f->refresh_form();
        QCOMPARE(current_position(*f), 2);
        grid->setCurrentIndex(grid->model_().index(0, 2));
        QCOMPARE(current_position(*f), 1);
        QCOMPARE(day_rows(2), 2LL);   // the path left
        QCOMPARE(day_rows(1), 0LL);

        // persons as booked and the note, typed in the grid, go into the path
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        page->write_cell(p.recno(), QStringLiteral("numberbook"), 7);
        page->write_cell(p.recno(), QStringLiteral("pathinfo"), QStringLiteral("late arrival"));
        QCOMPARE(p.number(QStringLiteral("numberbook")).to_int(), 7);
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(QStringLiteral("s_reser_p"), QStringLiteral("position = 1 AND pathinfo LIKE 'late arrival%'")), 1LL);
    }

    // The check-in menu offers by the state (checked out: in, out, web; no "expected") and
    // writes the choice; a menu closed without a choice keeps the state; browse does nothing.
    void checkin_states()
    {
        desk d;
        d.h.reservation(R1, QStringLiteral("1"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}});
        d.h.path(R1, 1, ymd(2030, 6, 10), 2, 2, {{QStringLiteral("checkio"), QStringLiteral("8")}});
        d.ready();
        auto f = d.open(9);
        reservation::paths_page* page = forms::find_page<reservation::paths_page>(*f);
        QString offered;
        reser_test::menu_answer(3, &offered);
        page->checkin_menu(QPoint());
        QVERIFY(offered.isEmpty());   // browse: no menu
        f->btns->cmdedit_click();
        f->refresh_form();
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        reser_test::menu_answer(0, &offered);
        page->checkin_menu(QPoint());
        QCOMPARE(p.text(QStringLiteral("checkio")), QStringLiteral("8"));
        QCOMPARE(offered, QStringLiteral("3,4,2"));   // in, out, web; no "expected"
        reser_test::menu_answer(3);   // checked in
        page->checkin_menu(QPoint());
        QCOMPARE(p.text(QStringLiteral("checkio")), QStringLiteral("1"));
        // the menu key on the state cell takes the same road
        reser_test::menu_answer(4);   // checked out
        nelvgridbase* grid = page->grid();
        grid->setCurrentIndex(grid->model_().index(0, 1));
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), grid->viewport()->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(grid->viewport(), &key);
        QCOMPARE(p.text(QStringLiteral("checkio")), QStringLiteral("8"));
    }

    // A path at position 999 leaves no position for another: add and copy are refused with
    // a message and nothing is added.
    void no_path_beyond_999()
    {
        desk d;
        d.h.reservation(R1, QStringLiteral("1"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}});
        d.h.path(R1, 999, ymd(2030, 6, 10), 2, 2, {{QStringLiteral("count"), dec("1")}});
        d.ready();
        auto f = d.edit(9);
        reservation::paths_page* page = forms::find_page<reservation::paths_page>(*f);
        click(*page, "i_cmdAdd");
        click(*page, "i_cmdcopy");
        QCOMPARE(paths(*f), QStringLiteral("999:1"));
        QCOMPARE(d.told.filter(QStringLiteral("at most 999")).size(), 2);
    }
};

QTEST_MAIN(test_paths_page)
#include "test_paths_page.moc"
