// The bed plan's two panels, its room-type tool bar, the window's keys and its printing,
// driven offscreen: the room columns fixed on the left while the days scroll, the rows and
// the keyboard crossing between the panels; the bar's options from the code lists and the
// one row filter it sets, replaced by the room filter dialog's; the period's steps and the
// bar's options on the window's keys; the layout found with the language and variant
// fall-backs, printed to PDF, and the export request under the page's name.
#include <QtTest>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "data/schema_loader.h"
#include "fixtures/house_fixture.h"
#include "fixtures/test_store.h"
#include "framework/forms/export_link.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/m_bfc.h"
#include "framework/forms/nelvcmdfirm.h"
#include "plan/a_calendar16.h"
#include "plan/gantt_view.h"
#include "plan/m_rtype.h"

using fixtures::house_fixture;
using plan::a_calendar06;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// A house of `rooms` rooms "101".. (types 1 and 2 in turn, rooms from "120" on in building
// B) and the reservation plan over it.
struct plan_desk {
    house_fixture h;
    std::unique_ptr<plan::a_calendar> host;

    explicit plan_desk(int rooms = 40, bool panels = true)
    {
        h.house();
        for (int r = 0; r < rooms; ++r) {
            const QString room = QString::number(101 + r);
            h.insert(s("s_room"), {{s("room"), room}, {s("bed"), xbase::decimal(1)}, {s("rtype"), QString::number(1 + r % 2)},
                                   {s("building"), r >= 19 ? s("B") : s("A")}});
        }
        h.code(s("rtype"), s("1"), {}, s("Dorm"));
        h.code(s("rtype"), s("2"), {}, s("Double"));
        h.code(s("rtype"), s("3"), {}, s("Suite"));
        h.raw_sql(s("hqfix"), s("UPDATE c_code SET disable = 'Y' WHERE TRIM(field) = 'rtype' AND TRIM(code) = '3'"));
        if (panels)
            h.insert(s("c_check"), {{s("form"), s("a_calendar")}, {s("field"), s("style")}, {s("adefault"), s("Y")}});
        nelvform::set_installation(h.session().inst_ptr());
    }
    ~plan_desk()
    {
        host.reset();
        nelvform::set_installation({});
    }
    a_calendar06& open()
    {
        host = std::make_unique<plan::a_calendar>();
        host->resize(1000, 420);
        host->start();
        host->show();
        host->activateWindow();
        if (!QTest::qWaitForWindowActive(host.get()))
            qWarning("plan not active");
        auto* g = dynamic_cast<a_calendar06*>(host->active_grid());
        Q_ASSERT(g);
        return *g;
    }
    // The plan in the main window's area, as the desk shows it.
    void open_in(QMdiArea& area)
    {
        host = std::make_unique<plan::a_calendar>();
        host->start();
        host->show_form(&area);
        area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(host->parentWidget()));
        Q_ASSERT(dynamic_cast<a_calendar06*>(host->active_grid()));
    }
    QStringList rooms(a_calendar06& g)
    {
        QStringList out;
        for (int r = 0; r < g.plan_model().rowCount(); ++r)
            out << g.plan_model().row_at(r)->room.trimmed();
        return out;
    }
};

// The plan's visible parts that stand outside its window: a window of their own, or a part
// whose shown rectangle (as far as its parents let it show) lies beyond the plan's. A part
// cut off at the plan's edge still stands in the plan.
QStringList outside_the_plan(QWidget& plan)
{
    QStringList out;
    const QRect inside(plan.mapToGlobal(QPoint()), plan.size());
    for (QWidget* w : plan.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        QRect shown(w->mapToGlobal(QPoint()), w->size());
        for (QWidget* p = w->parentWidget(); p && p != &plan && !p->isWindow(); p = p->parentWidget())
            shown &= QRect(p->mapToGlobal(QPoint()), p->size());
        if (w->isWindow() || (!shown.isEmpty() && !inside.intersects(shown)))
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return out;
}

}  // namespace

class test_plan_panels : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        os::clock::set(QDateTime(QDate(2027, 3, 1), QTime(9, 0)));
        framework::g() = {};
    }
    void cleanup()
    {
        export_link::set({});
        a_calendar06::cell_hooks() = {};
        os::clock::reset();
    }

    // The room columns are the left panel's alone and the days the right one's; the right
    // panel scrolled fully back still begins with the first day; the rows scroll together
    // from either panel; the arrows cross between the panels and the room search scrolls
    // both.
    void two_panels()
    {
        plan_desk d(60);
        a_calendar06& g = d.open();
        QTableView* left = g.left_panel();
        QVERIFY(left);
        QVERIFY(g.splitted);
        for (int c = 0; c < g.model()->columnCount(); ++c) {
            QCOMPARE(g.isColumnHidden(c), c < 5);
            QCOMPARE(left->isColumnHidden(c), c >= 5);
        }
        QCOMPARE(left->model(), g.model());
        QCOMPARE(left->selectionModel(), g.selectionModel());
        QCOMPARE(left->width(), g.orgpartition);
        QVERIFY(left->geometry().right() < g.viewport()->geometry().left());
        QCOMPARE(left->horizontalHeader()->height(), g.horizontalHeader()->height());

        QVERIFY(g.horizontalScrollBar()->maximum() > 0);
        g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum());
        QVERIFY(g.columnAt(0) > 5);
        g.horizontalScrollBar()->setValue(0);
        QCOMPARE(g.columnAt(0), 5);

        QVERIFY2(g.verticalScrollBar()->maximum() >= 10, qPrintable(QString::number(g.plan_model().rowCount()) + u' ' + QString::number(g.viewport()->height()) + u' ' + QString::number(g.verticalScrollBar()->maximum())));
        g.verticalScrollBar()->setValue(10);
        QCOMPARE(g.rowAt(0), 10);
        QCOMPARE(left->rowAt(0), 10);
        left->verticalScrollBar()->setValue(3);
        QCOMPARE(g.rowAt(0), 3);

        g.setFocus();
        g.setCurrentIndex(g.model()->index(3, 5));
        const auto key = [&](Qt::Key k, int row, int column) {
            QTest::keyClick(&g, k);
            return g.currentIndex().row() == row && g.currentIndex().column() == column;
        };
        QVERIFY(key(Qt::Key_Left, 3, 4));
        QVERIFY(key(Qt::Key_Left, 3, 3));
        QVERIFY(key(Qt::Key_Down, 4, 3));
        QVERIFY(key(Qt::Key_Right, 4, 4));
        QVERIFY(key(Qt::Key_Right, 4, 5));
        QVERIFY(key(Qt::Key_Right, 4, 6));
        QCOMPARE(g.columnAt(0), 5);
        QVERIFY(g.hasFocus());

        // The room search of the room column, typed into the grid.
        g.setCurrentIndex(g.model()->index(0, 3));
        QTest::keyClicks(&g, s("138"));
        QCOMPARE(g.plan_model().row_at(g.currentIndex().row())->room.trimmed(), s("138"));
        QVERIFY(left->viewport()->rect().contains(left->visualRect(g.currentIndex()).center()));
        QCOMPARE(g.rowAt(0), left->rowAt(0));
        // a letter no room begins with leaves the plan without a current row, the typed
        // text in the header; Backspace searches again from the top
        QTest::keyClicks(&g, s("x"));
        QVERIFY(!g.currentIndex().isValid());
        QCOMPARE(g.search_text(), s("138X"));
        QCOMPARE(g.model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), s("138X"));
        QTest::keyClick(&g, Qt::Key_Backspace);
        QCOMPARE(g.plan_model().row_at(g.currentIndex().row())->room.trimmed(), s("138"));
        QCOMPARE(g.currentIndex().column(), 3);

        // A click in the left panel makes its cell current; the grid keeps the focus.
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualRect(g.model()->index(g.rowAt(0) + 1, 1)).center());
        QCOMPARE(g.currentIndex().column(), 1);
        QCOMPARE(g.currentIndex().row(), g.rowAt(0) + 1);
        QVERIFY(g.hasFocus());
    }

    // A drag held over the header row scrolls the rows up, one row a move; over the lower
    // edge of the rows or the scroll bar below, down; the drop outside the cells does nothing.
    void drag_scrolls_the_rows()
    {
        plan_desk d(60);
        a_calendar06& g = d.open();
        int clicks = 0;
        a_calendar06::cell_hooks().free_click = [&](a_calendar06&, const engines::availability::room_matrix::row&, int, int) { ++clicks; };
        g.verticalScrollBar()->setValue(10);
        QWidget* v = g.viewport();
        const QPoint from = g.visualRect(g.model()->index(12, 6)).center();
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, from + QPoint(30, 0));
        QCOMPARE(g.verticalScrollBar()->value(), 10);
        QTest::mouseMove(v, QPoint(from.x(), -5));
        QTest::mouseMove(v, QPoint(from.x() + 1, -5));
        QCOMPARE(g.verticalScrollBar()->value(), 8);
        QCOMPARE(g.left_panel()->rowAt(0), 8);
        QTest::mouseMove(v, QPoint(from.x(), v->height() - 2));
        QTest::mouseMove(v, QPoint(from.x(), v->height() + 5));
        QTest::mouseMove(v, QPoint(from.x(), v->height() + 6));
        QCOMPARE(g.verticalScrollBar()->value(), 11);
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(from.x(), v->height() + 6));
        QCOMPARE(clicks, 0);
        a_calendar06::cell_hooks() = {};
    }

    // Without the setting the plan is one panel.
    void one_panel()
    {
        plan_desk d(3, false);
        a_calendar06& g = d.open();
        QVERIFY(!g.left_panel());
        QVERIFY(!g.isColumnHidden(0));
        QCOMPARE(g.columnAt(0), 0);
    }

    // The options: texts from "rtypet" and "rtype", missing and disabled codes hidden. A
    // type shows its rooms from the first row, with black place headers; "No type" shows every
    // room where the plan stands, "All" every room from the first row; the filter dialog starts without the bar's type and its filter replaces it.
    // The Gantt plan shows the rows of the plans' one filter: a type chosen on the bar over
    // the Gantt page draws that type's rooms from the top, the bed plan shows the same
    // filter, and "All" draws every room again.
    void gantt_rows_follow_the_room_type_bar()
    {
        plan_desk d(6, false);
        a_calendar06& g = d.open();
        auto* bar = qobject_cast<plan::m_rtype*>(d.host->rtypebar.data());
        QVERIFY(bar);
        for (int p = 1; p <= d.host->page_total(); ++p)
            if (d.host->page_class(p) == u"a_calendar16")
                d.host->activate_page(p);
        auto* gantt = dynamic_cast<plan::a_calendar16*>(d.host->active_grid());
        QVERIFY(gantt);
        const auto gantt_rooms = [&] {
            QStringList out;
            for (const auto& r : gantt->rows())
                out << r.room.trimmed();
            out.removeDuplicates();
            return out;
        };
        QCOMPARE(gantt_rooms().size(), 6);
        gantt->schedule().set_top_row(3);
        bar->option(4)->click();
        QCOMPARE(gantt_rooms(), (QStringList{s("102"), s("104"), s("106")}));
        QCOMPARE(gantt->schedule().top_row(), 0);
        QCOMPARE(g.filter().k, plan::room_filter::kind::room_type);
        bar->option(1)->click();
        QCOMPARE(gantt_rooms().size(), 6);
        QCOMPARE(g.filter().k, plan::room_filter::kind::none);
    }

    // The scheduler's list columns are never narrower than their captions (the printed plan
    // scales them along), and keep their widths where the captions fit.
    void gantt_columns_fit_their_captions()
    {
        plan::gantt_view v;
        v.set_columns({s("B"), s("F"), s("C"), s("R"), s("N")}, {40, 30, 40, 70, 40});
        QCOMPARE(v.list_width(), 220);
        v.set_columns({s("B"), s("F"), s("Corridor of the east wing"), s("R"), s("N")}, {40, 30, 40, 70, 40});
        QFont f = v.font();
        f.setPointSizeF(9.75);
        QVERIFY(v.list_width() >= 180 + QFontMetrics(f).horizontalAdvance(s("Corridor of the east wing")));
    }

    // The house button switches the Gantt plan to another house's rooms from their first row.
    void gantt_house_switch_starts_at_the_top()
    {
        plan_desk d(60, false);
        d.h.house_of(s("001"), s("002"), {{s("descript"), s("Harbour")}});
        for (int r = 0; r < 30; ++r)
            d.h.insert(s("s_room"), {{s("firm"), s("002")}, {s("room"), QString::number(201 + r)}, {s("bed"), xbase::decimal(1)}});
        d.open();
        for (int p = 1; p <= d.host->page_total(); ++p)
            if (d.host->page_class(p) == u"a_calendar16")
                d.host->activate_page(p);
        auto* gantt = dynamic_cast<plan::a_calendar16*>(d.host->active_grid());
        auto* firm = d.host->findChild<nelvcmdfirm*>(s("cmdFirm"));
        QVERIFY(gantt && firm);
        gantt->schedule().set_top_row(5);
        QCOMPARE(gantt->schedule().top_row(), 5);
        d.host->refreshdata();
        QCOMPARE(gantt->schedule().top_row(), 5);  // the same house keeps its place
        QVERIFY(firm->user(s("001002")));
        QCOMPARE(d.host->cfirm, s("002"));
        QCOMPARE(gantt->rows().front().room.trimmed(), s("201"));
        QCOMPARE(gantt->schedule().top_row(), 0);
    }

    // The room-type bar is part of the plan's window, on the plan by itself and in the main
    // window's area: every part of the plan shows inside the plan, none is a window of its
    // own. In a window wider than 850 pixels the bar is a column at the pages' left edge,
    // else a row above them at their left, beside the pages either way, never over them. The
    // house button at the period row's end stays whole inside the plan, also in a plan
    // narrower than its rows would like. A click on an option chooses, also after another
    // sub-window was the active one.
    void room_type_bar_stands_in_the_plan_data()
    {
        QTest::addColumn<bool>("in_main_window");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("column");
        QTest::newRow("plan alone, wide") << false << 1000 << true;
        QTest::newRow("plan alone, narrow") << false << 850 << false;
        QTest::newRow("main window, wide") << true << 1200 << true;
        QTest::newRow("main window, narrow") << true << 800 << false;
    }
    void room_type_bar_stands_in_the_plan()
    {
        QFETCH(bool, in_main_window);
        QFETCH(int, width);
        QFETCH(bool, column);
        QMainWindow main;  // goes after the plan, which may stand in it
        plan_desk d(6, false);
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        QWidget* other = nullptr;
        if (in_main_window) {
            main.resize(width, 700);
            main.show();
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            d.open_in(*area);
            other = new QWidget;
            area->addSubWindow(other)->show();
        } else {
            d.open();
            d.host->resize(width, 420);
        }
        auto* bar = qobject_cast<plan::m_rtype*>(d.host->rtypebar.data());
        QVERIFY(bar);
        QTRY_COMPARE(bar->docked(), column);
        QVERIFY(bar->isVisible());
        QCOMPARE(outside_the_plan(*d.host).join(u' '), QString());
        const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
        QTRY_VERIFY(!global(bar).intersects(global(d.host->frame())));  // laid out again after a resize
        const QRect b = global(bar), pages = global(d.host->frame());
        if (column) {
            QVERIFY(b.right() < pages.left());
            QCOMPARE(b.top(), pages.top());
            QVERIFY(bar->height() > bar->width());
        } else {
            QVERIFY(b.bottom() < pages.top());
            QCOMPARE(b.left(), pages.left());
            QVERIFY(bar->width() > bar->height());
        }
        auto* firm = d.host->findChild<nelvcmdfirm*>(s("cmdFirm"));
        QVERIFY(firm && firm->isVisible());
        QVERIFY2(global(d.host.get()).contains(global(firm)), qPrintable(QStringLiteral("%1 %2").arg(global(firm).right()).arg(global(d.host.get()).right())));
        a_calendar06& g = *dynamic_cast<a_calendar06*>(d.host->active_grid());
        if (other) {
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
            QVERIFY(!d.host->is_active_form());
        }
        QTest::mouseClick(bar->option(4), Qt::LeftButton);
        QCOMPARE(d.rooms(g), (QStringList{s("102"), s("104"), s("106")}));
        QVERIFY(d.host->is_active_form());
        QCOMPARE(outside_the_plan(*d.host).join(u' '), QString());
        d.host.reset();
    }

    void room_type_bar()
    {
        plan_desk d(6, false);
        a_calendar06& g = d.open();
        auto* bar = qobject_cast<plan::m_rtype*>(d.host->rtypebar.data());
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QStringList shown;
        for (int i = 1; i <= plan::m_rtype::options; ++i)
            if (!bar->option(i)->isHidden())
                shown << bar->option(i)->text();
        QCOMPARE(shown.join(u'|'), s("All|No type|Dorm|Double"));
        QVERIFY(bar->updatesEnabled());  // a window of its own: painted although made during a fill
        g.setCurrentIndex(g.model()->index(4, 6));
        bar->option(4)->click();
        QCOMPARE(g.filter().k, plan::room_filter::kind::room_type);
        QCOMPARE(d.rooms(g), (QStringList{s("102"), s("104"), s("106")}));
        QCOMPARE(g.currentIndex().row(), 0);
        QCOMPARE(g.work_cursor().count(), 3LL);
        QCOMPARE(g.model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
        // the filter lasts through a fill
        d.host->refreshdata();
        QCOMPARE(d.rooms(g), (QStringList{s("102"), s("104"), s("106")}));
        // "No type" lifts the filter where the plan stands; "All" goes back to its top row
        g.setCurrentIndex(g.model()->index(2, 6));
        bar->option(2)->click();
        QCOMPARE(g.filter().k, plan::room_filter::kind::none);
        QCOMPARE(d.rooms(g).size(), 6);
        QCOMPARE(g.currentIndex().row(), 2);
        QVERIFY(bar->option(2)->isChecked());
        bar->option(1)->click();
        QCOMPARE(g.filter().k, plan::room_filter::kind::none);
        QCOMPARE(d.rooms(g).size(), 6);
        QCOMPARE(g.currentIndex().row(), 0);

        bar->option(3)->click();
        QCOMPARE(d.rooms(g), (QStringList{s("101"), s("103"), s("105")}));
        QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
        plan::m_bfc* dialog = nullptr;
        for (auto* c : d.host->findChildren<plan::m_bfc*>())
            if (c->isVisible())
                dialog = c;
        QVERIFY(dialog);
        QVERIFY(dialog->group(3)[0]->isChecked());  // the bar's type is not read back
        dialog->group(0)[1]->click();               // building A
        dialog->setfilter();
        QCOMPARE(g.filter().k, plan::room_filter::kind::user);
        QCOMPARE(d.rooms(g).size(), 6);  // every type again
        QVERIFY(bar->option(1)->isChecked());
        QCOMPARE(g.model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(192, 0, 0));
        // and the bar's choice replaces the dialog's
        bar->option(4)->click();
        QCOMPARE(g.filter().k, plan::room_filter::kind::room_type);
        QCOMPARE(d.rooms(g), (QStringList{s("102"), s("104"), s("106")}));
        QCOMPARE(g.model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));

        // The bar stays in its window when another one is active; a choice made by code
        // meanwhile does nothing.
        QWidget other;
        other.show();
        other.activateWindow();
        if (QTest::qWaitForWindowActive(&other)) {
            QVERIFY(bar->isVisible());
            bar->option(1)->click();
            QCOMPARE(g.filter().k, plan::room_filter::kind::room_type);
            d.host->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(d.host.get()));
            bar->option(1)->click();
            QCOMPARE(g.filter().k, plan::room_filter::kind::none);
        }
        // The bar closes with its window.
        QPointer<plan::m_rtype> gone = bar;
        d.host.reset();
        QVERIFY(!gone);
    }

    // The period's steps on their keys, wherever the focus is in the window: each key moves
    // the first day as its button does, and the focus stays where it was. A number typed
    // into the nights box and not yet confirmed is taken before the step, as a click on the
    // button takes it.
    void keys_step_the_period_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("months");
        QTest::newRow("day back") << s("Alt+Left") << s("grid") << -1 << 0;
        QTest::newRow("day on") << s("Alt+Right") << s("grid") << 1 << 0;
        QTest::newRow("week back") << s("Alt+Up") << s("grid") << -7 << 0;
        QTest::newRow("week on") << s("Alt+Down") << s("grid") << 7 << 0;
        QTest::newRow("month back") << s("Alt+PgUp") << s("grid") << 0 << -1;
        QTest::newRow("month on") << s("Alt+PgDown") << s("grid") << 0 << 1;
        QTest::newRow("year back") << s("Alt+Shift+PgUp") << s("grid") << 0 << -12;
        QTest::newRow("year on") << s("Alt+Shift+PgDown") << s("grid") << 0 << 12;
        QTest::newRow("day on, nights typed") << s("Alt+Right") << s("i_nights") << 1 << 0;
        QTest::newRow("week back, from the holder box") << s("Alt+Up") << s("i_guest_r") << -7 << 0;
        QTest::newRow("month on, from the report list") << s("Alt+PgDown") << s("i_report") << 0 << 1;
    }
    void keys_step_the_period()
    {
        QFETCH(QString, key);
        QFETCH(QString, focus);
        QFETCH(int, days);
        QFETCH(int, months);
        plan_desk d(6, false);
        a_calendar06& g = d.open();
        QWidget* at = focus == u"grid" ? static_cast<QWidget*>(&g) : d.host->findChild<QWidget*>(focus);
        QVERIFY(at);
        at->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), at);
        const QDate before = (d.host->first_day().empty() ? os::clock::today() : d.host->first_day()).to_qdate();
        auto* nights = qobject_cast<QAbstractSpinBox*>(at);
        const int nights_before = d.host->nights();
        if (nights) {
            QVERIFY(nights_before != 5);
            nights->selectAll();
            QTest::keyClicks(nights, s("5"));
            QCOMPARE(d.host->nights(), nights_before);  // typed, not yet taken
        }
        const QKeyCombination k = QKeySequence::fromString(key, QKeySequence::PortableText)[0];
        QTest::keyClick(at, k.key(), k.keyboardModifiers());
        QCOMPARE(d.host->first_day().to_qdate(), before.addMonths(months).addDays(days));
        QCOMPARE(QApplication::focusWidget(), at);
        QCOMPARE(d.host->nights(), nights ? 5 : nights_before);
    }

    // On a drop-down list Alt+Down is the list's own key: it opens the list and leaves the
    // period where it is.
    void alt_down_on_a_list_opens_it()
    {
        plan_desk d(6, false);
        d.open();
        auto* list = d.host->findChild<QComboBox*>(s("i_report"));
        QVERIFY(list);
        if (list->count() == 0)
            list->addItem(s("report"));  // an empty list opens no popup
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        const QDate before = d.host->first_day().to_qdate();
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(list->view()->isVisible());
        QCOMPARE(d.host->first_day().to_qdate(), before);
        list->hidePopup();
    }

    // Ctrl+Shift+Down and Ctrl+Shift+Up choose the bar's next and previous option among those
    // shown, from wherever the focus is, the last followed by the first; the focus stays, and
    // the options' and the steps' tooltips name their keys.
    void room_type_bar_by_keys()
    {
        plan_desk d(6, false);
        a_calendar06& g = d.open();
        auto* bar = qobject_cast<plan::m_rtype*>(d.host->rtypebar.data());
        QVERIFY(bar);
        const QStringList all{s("101"), s("102"), s("103"), s("104"), s("105"), s("106")};
        const QStringList dorm{s("101"), s("103"), s("105")}, twin{s("102"), s("104"), s("106")};
        struct step {
            const char* focus;
            Qt::Key key;
            int option;
            QStringList rooms;
        };
        const std::vector<step> road{
            {"grid", Qt::Key_Down, 2, all},          // "No type"
            {"grid", Qt::Key_Down, 3, dorm},
            {"grid", Qt::Key_Down, 4, twin},
            {"grid", Qt::Key_Down, 1, all},          // Suite is disabled: after Double comes "All"
            {"grid", Qt::Key_Up, 4, twin},
            {"i_guest_r", Qt::Key_Up, 3, dorm},
            {"i_nights", Qt::Key_Up, 2, all},
        };
        for (const step& st : road) {
            QWidget* at = qstrcmp(st.focus, "grid") == 0 ? static_cast<QWidget*>(&g) : d.host->findChild<QWidget*>(s(st.focus));
            QVERIFY(at);
            at->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), at);
            QTest::keyClick(at, st.key, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(bar->option(st.option)->isChecked(), st.focus);
            QCOMPARE(d.rooms(g), st.rooms);
            QCOMPARE(g.filter().k, st.option > 2 ? plan::room_filter::kind::room_type : plan::room_filter::kind::none);
            QCOMPARE(QApplication::focusWidget(), at);
        }
        QCOMPARE(bar->option(3)->toolTip(), s("Previous or next room type (Ctrl+Shift+Up, Ctrl+Shift+Down)"));
        QCOMPARE(bar->option(1)->toolTip(), bar->option(3)->toolTip());
        auto* on = d.host->findChild<QPushButton*>(s("cmd_dn"));
        auto* year = d.host->findChild<QPushButton*>(s("cmd_yp"));
        QVERIFY(on && year);
        QCOMPARE(on->toolTip(), s("One day on (Alt+Right)"));
        QCOMPARE(year->toolTip(), s("One year back (Alt+Shift+PgUp)"));
    }

    // Without the window's text for it there is no bar.
    void no_bar_without_its_text()
    {
        plan_desk d(2, false);
        d.h.raw_sql(s("hqfix"), s("DELETE FROM c_label WHERE field LIKE 'm_rtype%'"));
        a_calendar06& g = d.open();
        QVERIFY(!d.host->rtypebar);
        QCOMPARE(g.plan_model().rowCount(), 2);
    }

    // The layout: base + language + variant, base + variant, base + language, base; none,
    // and nothing happens.
    void layout_fallbacks_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen");
        const QString all = s("r_calendar06E2 r_calendar062 r_calendar06E r_calendar06");
        QTest::newRow("language and variant") << all.split(u' ') << s("r_calendar06E2");
        QTest::newRow("variant") << s("r_calendar062 r_calendar06E r_calendar06").split(u' ') << s("r_calendar062");
        QTest::newRow("language") << s("r_calendar06E r_calendar06").split(u' ') << s("r_calendar06E");
        QTest::newRow("plain") << s("r_calendar06 r_calendar063 r_calendar06F").split(u' ') << s("r_calendar06");
        QTest::newRow("none") << QStringList{s("r_calendar063")} << QString();
    }
    void layout_fallbacks()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        plan_desk d(2, false);
        d.h.code(s("report06"), s("1"), s("2"));
        framework::g().run.g_appdirectory = d.h.root() + u'/';
        QDir(d.h.root()).mkpath(s("reports"));
        const QString shipped = data::schema_loader::data_dir() + s("/layouts/reports/r_calendar06.hqr");
        for (const QString& name : present)
            QVERIFY(QFile::copy(shipped, d.h.root() + s("/reports/") + name + s(".hqr")));
        a_calendar06& g = d.open();
        auto* variant = d.host->findChild<QComboBox*>(s("i_report"));
        QVERIFY(variant);
        variant->setCurrentText(s("2"));
        QCOMPARE(d.host->report_variant(), s("2"));
        QCOMPARE(QFileInfo(g.layout_file()).completeBaseName(), chosen);
        int opened = 0;
        export_link::set([&](report::export_request) { ++opened; });
        g.report(s("A"));
        QCOMPARE(opened, chosen.isEmpty() ? 0 : 1);
        QCOMPARE(g.print_to(d.h.root() + s("/plan.pdf")), !chosen.isEmpty());
    }

    // The shipped layout prints the rows shown (the filter in force) to PDF; the export
    // goes out under the plan's caller id with read-only values of the window and the
    // page, and a file name made from the page's caption.
    void print_and_export()
    {
        plan_desk d(4, false);
        framework::g().run.g_appdirectory = d.h.root() + u'/';
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        a_calendar06& g = d.open();
        g.set_filter(plan::room_filter::of_types(plan::room_filter::kind::user, {s("2")}));
        const QString pdf = d.h.root() + s("/plan.pdf");
        QVERIFY(g.print_to(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-");
        QCOMPARE(g.work_cursor().count(), 2LL);
        QProcess text;
        text.start(s("pdftotext"), {s("-layout"), pdf, s("-")});
        if (text.waitForFinished(20000) && text.exitCode() == 0) {
            const QString out = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(out.contains(s("Bed plan")) && out.contains(s("102")) && out.contains(s("104")), qPrintable(out));
            QVERIFY2(!out.contains(s("103")), qPrintable(out));
            // the bed column prints what the plan shows, never the row's bed key
            QVERIFY2(!out.contains(s("++")), qPrintable(out));
        }

        std::vector<report::export_request> asked;
        export_link::set([&](report::export_request r) { asked.push_back(std::move(r)); });
        d.host->frame()->setTabText(0, s("Bed plan: North"));
        g.report(s("E"));
        g.report(s("A"));
        QCOMPARE(asked.size(), size_t(2));
        const report::export_request& e = asked[0];
        QCOMPARE(e.callid, s("a_calender06"));
        QVERIFY(!e.automatic);
        QVERIFY(asked[1].automatic);
        QCOMPARE(e.layouts.size(), 1);
        QVERIFY2(e.file_name.startsWith(s("bed_plan__north-20270301-")) && e.file_name.endsWith(s(".pdf")), qPrintable(e.file_name));
        QCOMPARE(e.session->selected()->alias(), s("w_roombedres"));
        const auto* host = e.objects.value(s("p_this")).get();
        QVERIFY(host);
        QVERIFY(host->find_property(s("dfrom")));
        QCOMPARE((*host->find_property(s("dfrom")))().as_date(), d.host->first_day());
        QVERIFY(e.objects.value(s("p_self"))->find_property(s("caption")));
        QCOMPARE((*e.objects.value(s("p_self"))->find_property(s("caption")))().text(), s("Bed plan: North"));
    }
};

QTEST_MAIN(test_plan_panels)
#include "test_plan_panels.moc"
