// The board page of the reservation form, driven as a user types: the special-meal counts
// (capped at the persons) build the rows, the board type and the special-meal types
// re-derive what their mode says and locked rows keep theirs, hand rows take the day of
// the row they are added from and keep their meals, and nothing is derived in browse; on
// the files and on the server.
#include <QtTest>

#include <QPushButton>

#include "reser_desk.h"
#include "framework/forms/nelvgridbase.h"
#include "reservation/form/board_page.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::ymd;
using reser_test::desk;
using reser_test::g;
using xbase::value;

namespace {

const QString R1 = QStringLiteral("R1");

// A board type's control text: slot kinds (1-6), the main meal types of the six slots,
// then those of special meal 1.
QString board_control(const QString& kinds) { return xbase::padr(kinds, 6) + QStringLiteral("LODBRKSNKLUNTEADINV1 V2 V3 V4 V5 V6 "); }

// R1 keeping board, one path of 3 nights from Monday 10 June 2030 for 4 persons, board HP.
struct board_desk : desk {
    board_desk()
    {
        h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), board_control(QStringLiteral(" 2   2")), QStringLiteral("Half board"));
        h.code(QStringLiteral("boardtype"), QStringLiteral("VP"), board_control(QStringLiteral(" 2 2 2")), QStringLiteral("Full board"));
        h.reservation(R1, QStringLiteral("1"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("boardstore"), QStringLiteral("Y")}});
        h.path(R1, 1, ymd(2030, 6, 10), 3, 4, {{QStringLiteral("boardtype"), QStringLiteral("HP")}});
        ready();
    }
};

// "day position boardtype quantity type2/type6 quantity2/quantity6 lock" of the current
// path's board rows in the form's buffer, one per row.
QStringList rows(reservation::s_reser& f)
{
    return reser_test::lines(f.session().at(QStringLiteral("s_reser_bo")), QStringLiteral("lkey"), reser_test::r1() + QStringLiteral("  1"),
                             [](db::cursor& bo) {
                                 return QStringLiteral("%1 %2 %3 %4 %5/%6 %7/%8%9")
                                     .arg(bo.day(QStringLiteral("regdate")).to_qdate().day())
                                     .arg(bo.text(QStringLiteral("position")).right(1), bo.text(QStringLiteral("boardtype")).trimmed())
                                     .arg(bo.number(QStringLiteral("quantity")).to_int())
                                     .arg(bo.text(QStringLiteral("type2")).trimmed(), bo.text(QStringLiteral("type6")).trimmed())
                                     .arg(bo.number(QStringLiteral("quantity2")).to_int())
                                     .arg(bo.number(QStringLiteral("quantity6")).to_int())
                                     .arg(bo.logical(QStringLiteral("lock1")) ? QStringLiteral(" L") : QString());
                             });
}

// Puts the board cursor on the current path's row of `day` and position `position`.
long long row_of(reservation::s_reser& f, int day, const QString& position)
{
    db::cursor& bo = f.session().at(QStringLiteral("s_reser_bo"));
    const QString key = reser_test::r1() + QStringLiteral("  1") + QStringLiteral("203006%1").arg(day, 2, 10, QChar(u'0')) + position;
    return bo.seek(key, db::seek_mode::exact) ? bo.recno() : 0;
}

}  // namespace

class test_board_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init() { reser_test::sign_on(); }

    // Special meal 1 for 5 of 4 persons: 4 taken, a main and a special row per day from
    // Monday to Thursday, Thursday's main row without board or persons of its own. A new
    // board type replaces the type of every unlocked main row but the departure day's; a
    // locked row keeps its own. A new special-meal type re-derives the special rows only.
    void board_modes()
    {
        board_desk d;
        auto f = d.edit(4);
        QWidget* page = forms::find_page<reservation::board_page>(*f);
        QVERIFY(page);
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_board1"), value(dec("5"))));
        db::cursor& p = f->session().at(QStringLiteral("s_reser_p"));
        QCOMPARE(p.number(QStringLiteral("board1")).to_int(), 4);
        // every person takes special meal 1: the main rows keep the board and no meals
        QCOMPARE(rows(*f), (QStringList{QStringLiteral("10 1 HP 4 /DIN 0/0"), QStringLiteral("10 2  0 /V6 0/4"),
                                        QStringLiteral("11 1 HP 4 BRK/DIN 0/0"), QStringLiteral("11 2  0 V2/V6 4/4"),
                                        QStringLiteral("12 1 HP 4 BRK/DIN 0/0"), QStringLiteral("12 2  0 V2/V6 4/4"),
                                        QStringLiteral("13 1  0 BRK/ 0/0"), QStringLiteral("13 2  0 V2/ 4/0")}));
        QCOMPARE(forms::find_page<reservation::board_page>(*f)->grid()->model_().rowCount(), 8);

        // lock Tuesday's main row by the space key on its lock cell, then full board for the path
        nelvgridbase* grid = forms::find_page<reservation::board_page>(*f)->grid();
        grid->setCurrentIndex(grid->model_().index(2, 13));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(f->session().at(QStringLiteral("s_reser_bo")).seek(reser_test::r1() + QStringLiteral("  12030061")
                                                                        + QStringLiteral("10001"), db::seek_mode::exact));
        QVERIFY(f->session().at(QStringLiteral("s_reser_bo")).logical(QStringLiteral("lock1")));
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_boardtype"), value(QStringLiteral("VP"))));
        const QStringList after = rows(*f);
        QVERIFY2(after.at(0).startsWith(QStringLiteral("10 1 VP")), qPrintable(after.join(u';')));
        QVERIFY2(after.at(2).startsWith(QStringLiteral("11 1 HP")) && after.at(2).endsWith(QStringLiteral(" L")), qPrintable(after.at(2)));
        QVERIFY2(after.at(4).startsWith(QStringLiteral("12 1 VP")), qPrintable(after.at(4)));
        QVERIFY2(after.at(6).startsWith(QStringLiteral("13 1  0")), qPrintable(after.at(6)));

        // the reservation's type of special meal 1: the special rows change, the main rows not
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_type42"), value(QStringLiteral("VEG"))));
        QCOMPARE(f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("boardinfo")).mid(28, 3), QStringLiteral("VEG"));
        const QStringList veg = rows(*f);
        QVERIFY2(veg.at(5).contains(QStringLiteral("VEG/VEG")), qPrintable(veg.at(5)));
        QCOMPARE(veg.at(4), after.at(4));
        // the board note keeps 28 characters and leaves the meal types be
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_boardinfo"), value(QString(40, u'x'))));
        QCOMPARE(f->session().at(QStringLiteral("s_reser")).text(QStringLiteral("boardinfo")), QString(28, u'x') + QStringLiteral("VEG") + QString(9, u' '));

        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(QStringLiteral("s_reser_bo")), 8LL);
        QCOMPARE(d.stored(QStringLiteral("s_reser_bo"), QStringLiteral("lock1 = 1 AND boardtype = 'HP'")), 1LL);
    }

    // A hand row takes the current row's day; its meal counts are typed and kept through
    // the next derivation, those of derived rows are not typed over; the delete button
    // removes hand rows only. Day quantity typed on a main row recomputes the day.
    void hand_rows()
    {
        board_desk d;
        auto f = d.edit(4);
        reservation::board_page* page = forms::find_page<reservation::board_page>(*f);
        QVERIFY(reser_test::type_in(page, QStringLiteral("i_board1"), value(dec("0"))));   // the rows
        QCOMPARE(rows(*f).size(), 4);
        QVERIFY(row_of(*f, 11, QStringLiteral("0001")));
        page->choose_row(row_of(*f, 11, QStringLiteral("0001")));
        reser_test::control<QPushButton>(page, QStringLiteral("i_cmdAdd")).click();
        db::cursor& bo = f->session().at(QStringLiteral("s_reser_bo"));
        QCOMPARE(bo.text(QStringLiteral("position")), QStringLiteral("0006"));
        QCOMPARE(bo.day(QStringLiteral("regdate")), ymd(2030, 6, 11));
        const long long hand = bo.recno();
        page->write_cell(hand, QStringLiteral("quantity2"), 3);
        page->write_cell(hand, QStringLiteral("type2"), QStringLiteral("PIC"));
        page->write_cell(row_of(*f, 12, QStringLiteral("0001")), QStringLiteral("quantity2"), 9);   // derived: refused
        page->write_cell(row_of(*f, 12, QStringLiteral("0001")), QStringLiteral("quantity"), 2);    // recomputes the day
        QStringList now = rows(*f);
        QVERIFY2(now.contains(QStringLiteral("11 6  0 PIC/ 3/0")), qPrintable(now.join(u';')));
        QVERIFY2(now.contains(QStringLiteral("12 1 HP 2 BRK/DIN 4/2")), qPrintable(now.join(u';')));

        // the row chosen stays chosen through a refresh of the whole form
        page->choose_row(row_of(*f, 12, QStringLiteral("0001")));
        f->refresh_form();
        QCOMPARE(bo.day(QStringLiteral("regdate")), ymd(2030, 6, 12));
        // delete on a main row does nothing, on the hand row removes it
        page->choose_row(row_of(*f, 11, QStringLiteral("0001")));
        reser_test::control<QPushButton>(page, QStringLiteral("i_cmdDel")).click();
        QCOMPARE(rows(*f).size(), 5);
        page->choose_row(hand);
        reser_test::control<QPushButton>(page, QStringLiteral("i_cmdDel")).click();
        QCOMPARE(rows(*f).size(), 4);

        // the right-click menu adds one as the button does, and offers delete on hand rows only
        QString offered;
        reser_test::menu_answer(1, &offered);
        page->choose_row(row_of(*f, 10, QStringLiteral("0001")));
        QCOMPARE(page->row_menu(QPoint()), 2);
        QCOMPARE(offered, QStringLiteral("1"));
        QCOMPARE(bo.text(QStringLiteral("position")), QStringLiteral("0006"));
        reser_test::menu_answer(2, &offered);
        QCOMPARE(page->row_menu(QPoint()), 1);
        QCOMPARE(offered, QStringLiteral("1,2"));

        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored(QStringLiteral("s_reser_bo"), QStringLiteral("position = '0006'")), 0LL);
        QCOMPARE(d.stored(QStringLiteral("s_reser_bo"), QStringLiteral("quantity = 2")), 1LL);
    }

    // A path without board rows gives no day for a hand row: the add is refused with a
    // message. In browse mode the page derives and writes nothing.
    void refusals_and_browse()
    {
        board_desk d;
        {
            auto f = d.open(4);
            reservation::board_page* page = forms::find_page<reservation::board_page>(*f);
            QVERIFY(!reser_test::type_in(page, QStringLiteral("i_board1"), value(dec("2"))));
            reser_test::control<QPushButton>(page, QStringLiteral("i_cmdAdd")).click();
            QCOMPARE(rows(*f).size(), 0);
            QVERIFY(d.told.isEmpty());
        }
        auto f = d.edit(4);
        reservation::board_page* page = forms::find_page<reservation::board_page>(*f);
        reser_test::control<QPushButton>(page, QStringLiteral("i_cmdAdd")).click();
        QCOMPARE(rows(*f).size(), 0);
        QCOMPARE(d.told.filter(QStringLiteral("no board rows")).size(), 1);
    }
};

QTEST_MAIN(test_board_page)
#include "test_board_page.moc"
