// The grids: the model over a cursor with pending rows and its windowed reads, the column
// order, the column texts from the text table, and the search cell of the list grid.
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>

#include "framework/forms/nelv_pdf_progress.h"
#include "framework/forms/nelvgridbase.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "grid_fixture.h"
#include "sample_form.h"

using grid_fixture::rooms;
using grid_fixture::rooms_in_lkey;
using grid_fixture::shown_rooms;

class test_grid : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
    }

    void pending_added_and_deleted_rows()
    {
        rooms h;
        forms::cursor_model m;
        db::cursor& c = rooms_in_lkey(h, m);
        QCOMPARE(shown_rooms(m), (QStringList{"101", "102", "103"}));

        c.go_top();
        c.skip(1);
        c.mark_deleted();
        c.append();
        c.replace("org", "001");
        c.replace("firm", "001");
        c.replace("room", "1015");
        m.reload();
        QCOMPARE(shown_rooms(m), (QStringList{"101", "1015", "103"}));
        QCOMPARE(m.row_of_current(), 1);                   // the pending row is the current one
        QCOMPARE(m.data(m.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 0, 255));
        QVERIFY(m.go_row(2));
        QCOMPARE(c.text("room").trimmed(), QStringLiteral("103"));
        QCOMPARE(m.data(m.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 255));
    }

    // A field the order does not read changes its cell alone (no reset, no new reads); one

    // A walk of the cursor moves the bar at once (the cells' colours follow it); the views
    // are told at the event loop's turn, of the row the bar left and the row it stands on,
    // not of every row it passed.
    void bar_follows_a_walk_and_repaints_its_ends()
    {
        rooms h;
        forms::cursor_model m;
        db::cursor& c = rooms_in_lkey(h, m);
        QCOMPARE(shown_rooms(m), (QStringList{"101", "102", "103"}));
        c.go_top();
        m.follow_current();
        QCoreApplication::processEvents();
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        c.skip();
        c.skip();
        QCOMPARE(m.row_of_current(), 2);
        QVERIFY(m.highlighted(2));
        QVERIFY(!m.highlighted(0));
        QCOMPARE(m.data(m.index(2, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 0, 255));
        QCOMPARE(changed.size(), 0);
        QCoreApplication::processEvents();
        QList<int> rows;
        for (const QList<QVariant>& e : changed)
            rows << e.at(0).toModelIndex().row();
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int>{0, 2}));
        // a walk back to where the views saw the bar tells them nothing
        changed.clear();
        c.go_top();
        c.skip(2);
        QVERIFY(m.highlighted(2));
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 0);
    }
    // it reads moves the row, so the rows are read again.
    void field_changes_in_place_unless_the_order_reads_it()
    {
        rooms h;
        forms::cursor_model m;
        db::cursor& c = rooms_in_lkey(h, m);
        QCOMPARE(shown_rooms(m), (QStringList{"101", "102", "103"}));
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy moved(&m, &QAbstractItemModel::rowsInserted);
        c.go_top();
        c.replace("descript", "Garden");  // the row becomes changed: it stays where it is
        QCOMPARE(resets.size(), 0);
        QCOMPARE(m.data(m.index(0, 1)).toString().trimmed(), QStringLiteral("Garden"));
        c.replace("descript", "Garden view");
        c.replace("beds", 3);
        QCOMPARE(resets.size(), 0);
        QVERIFY(changed.size() >= 1);
        QCOMPARE(m.data(m.index(0, 1)).toString().trimmed(), QStringLiteral("Garden view"));
        c.replace("room", "104");  // a key field: the row goes to the end
        QCOMPARE(resets.size(), 0);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(shown_rooms(m), (QStringList{"102", "103", "104"}));
        QCOMPARE(m.data(m.index(2, 1)).toString().trimmed(), QStringLiteral("Garden view"));
        c.append();  // an appended row, filled field by field
        c.replace("org", "001");
        c.replace("firm", "001");
        c.replace("room", "1025");
        const int before = int(resets.size());
        c.replace("descript", "New");
        QCOMPARE(int(resets.size()), before);
        QCOMPARE(shown_rooms(m), (QStringList{"102", "1025", "103", "104"}));
        QCOMPARE(m.data(m.index(1, 1)).toString().trimmed(), QStringLiteral("New"));
    }

    // Rows are read with the shown fields and those read along; any other field of a row
    // is still given, read with its row alone, also after another desk changed it.
    void fields_not_shown_are_read_when_asked()
    {
        rooms h;
        forms::cursor_model m;
        m.also_read({"beds"});
        db::cursor& c = rooms_in_lkey(h, m);
        QCOMPARE(shown_rooms(m), (QStringList{"101", "102", "103"}));
        QCOMPARE(m.field_at(1, c.field_index("beds")).number().to_int(), 2ll);
        QCOMPARE(m.field_at(2, c.field_index("org")).text(), QStringLiteral("001"));
        h.s->execute(QStringLiteral("UPDATE t_room SET kind = 'D', beds = 0 WHERE room = '102'"));
        c.refresh();
        m.reload();
        QCOMPARE(m.field_at(1, c.field_index("beds")).number().to_int(), 0ll);
        QCOMPARE(m.field_at(1, c.field_index("kind")).text().trimmed(), QStringLiteral("D"));
        QCOMPARE(m.data(m.index(1, 1)).toString().trimmed(), QStringLiteral("Room 102"));
    }

    void reads_in_windows_and_leaves_the_cursor_alone()
    {
        rooms h(300);
        db::cursor& c = h.s->open("t_room", "t_room");
        c.set_order("lkey");
        c.go_top();
        c.skip(150);
        const long long here = c.recno();
        forms::cursor_model m;
        m.set_page_size(16);
        m.set_fields({"room"});
        m.set_cursor(&c);
        QCOMPARE(m.rowCount(), 256);  // the first page; the rest as the view scrolls there
        QVERIFY(m.canFetchMore({}));
        QCOMPARE(c.recno(), here);
        m.know_count();
        QCOMPARE(m.rowCount(), 300);
        QVERIFY(!m.canFetchMore({}));
        for (int row : {299, 5, 250, 251, 120, 0, 298}) {
            QCOMPARE(m.data(m.index(row, 0)).toString(), QString::number(101 + row));
            QCOMPARE(c.recno(), here);
        }
        QCOMPARE(m.row_of_current(), 150);
    }

    void far_row_at_an_estimated_place()
    {
        // Rooms written in shuffled key order; the estimate's threshold lowered to them. A
        // seek far down places the row where the sample puts it, the rows around it follow
        // the order; a walk up meets the top, where every row known moves to its true place
        // (the views' indexes with them, and they are told); a row nearer an end than to the
        // estimated rows is read from that end; exact rows count the rank.
        constexpr int n = 3000;
        // Two shuffles: one whose sample places rows short of their rank, one beyond it (the
        // walk up settles them by a count, or by meeting the top).
        bool below = false, above = false;
        for (const unsigned seed : {1u, 7u}) {
            rooms h(0);
            std::vector<int> keys(n);
            std::iota(keys.begin(), keys.end(), 10000);
            std::shuffle(keys.begin(), keys.end(), std::mt19937(seed));
            db::cursor& w = h.s->open("t_room", "shuffled");
            for (int k : keys) {
                w.append();
                w.replace("org", "001");
                w.replace("firm", "001");
                w.replace("room", QString::number(k));
            }
            w.save();
            db::cursor& c = h.s->open("t_room", "t_room");
            c.set_order("lkey");
            auto room = [](const forms::cursor_model& m, int row) { return m.data(m.index(row, 0)).toString(); };
            for (const int target : {1700, 1100, 2300}) {
                forms::cursor_model m;
                m.set_page_size(16);
                m.set_estimate_from(1000);
                m.set_fields({"room"});
                m.set_cursor(&c);
                m.know_count();
                QVERIFY(c.seek("001001" + QString::number(10000 + target)));
                const int row = m.row_of_current();
                QCOMPARE(m.record_at(row), c.recno());
                below = below || row < target;
                above = above || row > target;
                for (int k : {-40, -1, 1, 40})
                    QCOMPARE(room(m, row + k), QString::number(10000 + target + k));
                QSignalSpy moved(&m, &forms::cursor_model::rows_moved);
                QPersistentModelIndex here(m.index(row, 0));
                for (int r = row; r > 0; r -= 8)
                    m.data(m.index(r, 0));
                m.data(m.index(0, 0));
                QCoreApplication::processEvents();
                QCOMPARE(moved.count(), row == target ? 0 : 1);
                if (row != target)
                    QCOMPARE(moved.at(0).at(0).toInt(), target - row);
                QCOMPARE(here.row(), target);
                for (int r : {0, 1, target - 1, target, target + 1, n - 1})
                    QCOMPARE(room(m, r), QString::number(10000 + r));
                QCOMPARE(m.row_of_current(), target);

                // Again far, then a row near the bottom: read from there, exactly.
                QVERIFY(c.seek("001001" + QString::number(10000 + 900)));
                m.reload();
                m.know_count();
                const int again = m.row_of_current();
                QCOMPARE(m.record_at(again), c.recno());
                for (int r : {n - 3, 2, n - 1})
                    QCOMPARE(room(m, r), QString::number(10000 + r));
            }
            forms::cursor_model exact;
            exact.set_estimate_from(1000);
            exact.set_exact_rows(true);
            exact.set_fields({"room"});
            exact.set_cursor(&c);
            exact.know_count();
            QVERIFY(c.seek("001001" + QString::number(10000 + 1700)));
            QCOMPARE(exact.row_of_current(), 1700);
        }
        QVERIFY(below && above);
    }

    void column_display_order()
    {
        QCOMPARE(forms::grid_view::display_order({80, 0, 60, 1, 40}), (std::vector<int>{1, 5, 2, 4, 3}));
    }

    void column_texts_from_the_text_table_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("alignright");
        QTest::newRow("field of the source") << "t_room.beds" << "" << "Beds" << 44 << 0;
        QTest::newRow("another field's row") << "t_room.beds" << "descript" << "Description" << 0 << 0;
        QTest::newRow("*no keeps the design") << "t_room.beds" << "*no" << "" << 70 << 0;
        QTest::newRow("missing row") << "t_room.room" << "" << "*** room" << 70 << 0;
        QTest::newRow("alignment applies") << "t_room.kind" << "" << "Kind" << 30 << 2;
    }
    void column_texts_from_the_text_table()
    {
        QFETCH(QString, source);
        QFETCH(QString, header);
        QFETCH(QString, caption);
        QFETCH(int, width);
        QFETCH(int, alignright);
        rooms h;
        h.label("LA", "", "", "beds", "", {{"header", "Beds"}, {"width", 44}, {"alignright", 1}});
        h.label("LA", "", "", "descript", "", {{"header", "Description"}, {"width", 0}});
        h.label("LA", "", "", "kind", "", {{"header", "Kind"}, {"width", 30}, {"alignright", 2}, {"applyprops", "Y"}});
        nelvform f("s_room");
        f.open_table("t_room");
        auto* g = new nelvgridbase("i_beds", "t_room", &f);
        nelvingridchild& cell = g->add("Column1", source, 70);
        cell.header = header;
        f.start();
        QCOMPARE(cell.caption, caption);
        QCOMPARE(cell.width, width);
        QCOMPARE(cell.alignright, alignright);  // a row's alignment without applyprops is ignored
        QCOMPARE(g->isColumnHidden(0), width <= 1);
    }

    void search_cell_seeks_as_typed()
    {
        rooms h(3);
        h.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", "200"}, {"descript", "ABBEY SUITE"}});
        h.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", "201"}, {"descript", "ACORN"}});
        h.label("LA", "", "", "descript", "", {{"header", "Description"}, {"width", 200}});
        fixture::sample_form f;
        f.start();
        nelvgrid& g = *f.grid;
        nelvingrid& d = *g.cell(1);
        g.setCurrentIndex(g.model_().index(0, 1));  // entering the column keeps the list's order
        QCOMPARE(f.bar->nworkarea()->order(), QStringLiteral("lkey"));
        QVERIFY(g.type_key(Qt::Key_A, "a"));  // the first key puts it in the column's order
        QCOMPARE(f.bar->nworkarea()->order(), QStringLiteral("descript"));
        QVERIFY(g.type_key(Qt::Key_B, "b"));
        QCOMPARE(d.cSearchString, QStringLiteral("AB"));
        QCOMPARE(d.caption, QStringLiteral("AB"));
        QCOMPARE(f.bar->nworkarea()->text("room").trimmed(), QStringLiteral("200"));
        QCOMPARE(g.record(), f.bar->nworkarea()->recno());  // the blue bar follows
        QVERIFY(g.type_key(Qt::Key_Backspace));
        QVERIFY(g.type_key(Qt::Key_C, "c"));
        QCOMPARE(f.bar->nworkarea()->text("room").trimmed(), QStringLiteral("201"));
        QVERIFY(g.type_key(Qt::Key_Z, "z"));  // no key reaches "ACZ": the next greater key
        QCOMPARE(f.bar->nworkarea()->text("room").trimmed(), QStringLiteral("101"));
        d.lSeekMode = false;
        d.leave();
        QCOMPARE(d.cSearchString, QString());
        QCOMPARE(d.caption, QStringLiteral("Description"));
        QVERIFY(g.type_key(Qt::Key_Backspace));  // nothing typed: only the bell
        QCOMPARE(d.cSearchString, QString());
    }

    void search_key_forms_data()
    {
        QTest::addColumn<int>("alignright");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::newRow("right-aligned number") << 10 << false << "42" << "001001        42";
        QTest::newRow("date") << 0 << true << "03/10/24" << "00100120240310";
        QTest::newRow("text as typed") << 0 << false << "10" << "00100110";
    }
    void search_key_forms()
    {
        QFETCH(int, alignright);
        QFETCH(bool, date);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        rooms h;
        fixture::sample_form f;
        f.start();
        nelvingrid& c = *f.grid->cell(0);
        c.alignright = alignright;
        c.ctod = date;
        c.cSearchString = typed;
        QCOMPARE(c.keyseek(), key);
    }

    // A house whose data lie in another installation: the form's tables and its list move
    // there and back, the grid following its cursor each time.
    void switch_of_databases_repoints_the_grid()
    {
        rooms here(3);
        fixture::forms_installation there;
        there.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", "901"}, {"descript", "Annex"}});
        nelvform::set_installation(here.inst);
        fixture::sample_form f;
        f.start();
        QCOMPARE(f.grid->model_().rowCount(), 3);
        f.swap_db(there.inst->root());
        QCOMPARE(f.grid->model_().rowCount(), 1);
        QCOMPARE(f.grid->model_().data(f.grid->model_().index(0, 0)).toString(), QStringLiteral("901"));
        f.swap_db(here.inst->root());
        QCOMPARE(f.grid->model_().rowCount(), 3);
        QCOMPARE(f.grid->model_().data(f.grid->model_().index(2, 0)).toString(), QStringLiteral("103"));
    }

    // The list page's Up and Down go through the bar and are consumed there: the list
    // moves one row, not two.
    void arrow_keys_move_through_the_bar_once()
    {
        rooms h(5);
        fixture::sample_form f;
        f.start();
        f.show();
        f.grid->setFocus();
        QTest::keyClick(f.grid, Qt::Key_Down);
        QTest::keyClick(f.grid, Qt::Key_Down);
        QCOMPARE(f.bar->nworkarea()->text("room").trimmed(), QStringLiteral("103"));
        QCOMPARE(f.grid->currentIndex().row(), 2);
        QTest::keyClick(f.grid, Qt::Key_Up);
        QCOMPARE(f.grid->currentIndex().row(), 1);
        QTest::keyClick(f.grid, Qt::Key_End);
        QCOMPARE(f.bar->nworkarea()->text("room").trimmed(), QStringLiteral("105"));
    }

    // An input grid ("i_" in its name) on a detail page takes input in edit mode only, and
    // writes it into the cursor's buffer, not to disk.
    void input_grid_is_editable_in_edit_mode_only()
    {
        rooms h(3);
        fixture::sample_form f;
        auto* beds = new nelvgridbase("i_rooms", "t_room", f.record);
        beds->add("Column1", "t_room.room", 60);
        beds->add("Column2", "t_room.descript", 200);
        f.start();
        forms::cursor_model& m = beds->model_();
        QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsEditable));
        f.bar->cmdedit_click();
        QVERIFY(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(m.setData(m.index(0, 1), QStringLiteral("Renamed")));
        QCOMPARE(f.cursor("t_room")->text("descript").trimmed(), QStringLiteral("Renamed"));
        QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("Renamed"));
        f.bar->cmdedit_click();  // undo
        QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsEditable));
        QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("Room 101"));
    }

    // A list declared as a table numbers its columns on from those it holds, labels each by
    // its own header row or else its field's, keeps the alignment asked for, and when it is
    // only read selects whole rows and takes no typing.
    void list_declared_as_a_table()
    {
        rooms h(3);
        h.label("LA", "", "", "descript", "", {{"header", "Description"}, {"width", 200}});
        h.label("LA", "", "", "roomno", "", {{"header", "Room no."}, {"width", 50}});
        h.label("LA", "", "", "beds", "", {{"header", "Beds"}, {"width", 30}});
        fixture::sample_form f;
        auto* list = new nelvgridbase("lst_rooms", "t_room", f.record);
        list->add("Column1", "t_room.org", 40);
        list->add_columns({{"room", 60, "roomno"}, {"descript", 120}, {.field = "beds", .width = 30, .right = true}});
        list->read_only_rows();
        f.start();
        QCOMPARE(list->columns().size(), size_t(4));
        const struct {
            const char* name;
            const char* source;
            const char* caption;
            int alignright;
        } want[] = {{"Column2", "t_room.room", "Room no.", 0}, {"Column3", "t_room.descript", "Description", 0}, {"Column4", "t_room.beds", "Beds", 1}};
        for (int i = 0; i < 3; ++i) {
            const forms::grid_column& c = *list->columns()[size_t(i) + 1];
            QCOMPARE(c.objectName(), QString::fromLatin1(want[i].name));
            QCOMPARE(c.control_source, QString::fromLatin1(want[i].source));
            QCOMPARE(c.caption, QString::fromLatin1(want[i].caption));
            QCOMPARE(c.alignright, want[i].alignright);
        }
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        forms::cursor_model& m = list->model_();
        QCOMPARE(m.data(m.index(1, 1)).toString().trimmed(), QStringLiteral("102"));
    }

    // A date cell refuses a day the calendar does not have and keeps the date it had; a
    // real day is taken, and clearing the cell empties the date.
    void date_cell_refuses_an_impossible_day()
    {
        rooms h(1);
        fixture::sample_form f;
        auto* days = new nelvgridbase("i_rooms", "t_room", f.record);
        days->add("Column1", "t_room.room", 60);
        days->add("Column2", "t_room.arrival", 100);
        f.start();
        forms::cursor_model& m = days->model_();
        f.bar->cmdedit_click();
        db::cursor& room = *f.cursor("t_room");
        QVERIFY(m.setData(m.index(0, 1), QStringLiteral("02/28/2030")));
        QCOMPARE(room.day("arrival"), xbase::date::from_ymd(2030, 2, 28));
        QVERIFY(!m.setData(m.index(0, 1), QStringLiteral("02/31/2030")));
        QVERIFY2(m.take_refusal().contains(QStringLiteral("02/31/2030")), "the refusal names the typed day");
        QCOMPARE(room.day("arrival"), xbase::date::from_ymd(2030, 2, 28));
        QVERIFY(m.setData(m.index(0, 1), QStringLiteral("  /  /    ")));
        QVERIFY(room.day("arrival").empty());
        f.bar->cmdedit_click();
    }

    void export_progress_in_the_caption()
    {
        QWidget form;
        form.setWindowTitle(QStringLiteral("Export "));
        nelv_pdf_progress p(form);
        p.totalreports = 3;
        p.updateprogress(1, 7);
        QCOMPARE(form.windowTitle(), QStringLiteral("Export 7 (Report # 1/3)"));
        p.updateprogress(2, 1, 45);
        QCOMPARE(form.windowTitle(), QStringLiteral("Export 45% (Report # 2/3)"));
    }

    // A click in a cell selects its row, whatever the column; a click on a header sorts by
    // that column and keeps the record current, so the bar's Edit takes the row shown.
    void cell_click_selects_header_click_sorts()
    {
        rooms h(3);
        h.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", "200"}, {"descript", "ABBEY SUITE"}});
        h.row("t_room", {{"org", "001"}, {"firm", "001"}, {"room", "201"}, {"descript", "ACORN"}});
        fixture::sample_form f;
        f.start();
        nelvgrid& g = *f.grid;
        db::cursor& c = *f.bar->nworkarea();
        g.setCurrentIndex(g.model_().index(1, 1));
        QCOMPARE(c.order(), QStringLiteral("lkey"));
        QCOMPARE(c.text("room").trimmed(), QStringLiteral("102"));
        emit g.horizontalHeader()->sectionClicked(1);
        QCOMPARE(c.order(), QStringLiteral("descript"));
        QCOMPARE(c.text("room").trimmed(), QStringLiteral("102"));
        QCOMPARE(g.currentIndex().row(), 3);  // after ABBEY SUITE, ACORN and Room 101
        QCOMPARE(g.record(), c.recno());
        g.setCurrentIndex(g.model_().index(0, 0));
        QCOMPARE(c.order(), QStringLiteral("descript"));
        QCOMPARE(c.text("room").trimmed(), QStringLiteral("200"));
        emit g.horizontalHeader()->sectionClicked(0);
        QCOMPARE(c.order(), QStringLiteral("lkey"));
        QCOMPARE(c.text("room").trimmed(), QStringLiteral("200"));
    }

    void row_change_moves_the_bar()
    {
        rooms h(5);
        fixture::sample_form f;
        f.start();
        nelvgrid& g = *f.grid;
        g.setCurrentIndex(g.model_().index(3, 0));
        QCOMPARE(f.bar->nworkarea()->text("room").trimmed(), QStringLiteral("104"));
        QVERIFY(f.bar->button("cmdPrev")->isEnabled() && f.bar->button("cmdNext")->isEnabled());
        f.bar->cmdnext_click();  // and the list follows the bar
        QCOMPARE(g.currentIndex().row(), 4);
        QCOMPARE(g.record(), f.bar->nworkarea()->recno());
    }
};

QTEST_MAIN(test_grid)
#include "test_grid.moc"
