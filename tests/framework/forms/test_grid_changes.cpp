// The grid model's changes of single rows: rows inserted, moved and removed where the model
// knows their neighbours, a work cursor's save, and rows another desk writes.
#include <QtTest>

#include <algorithm>
#include <functional>
#include <random>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "framework/forms/grid_view.h"
#include "grid_fixture.h"

using grid_fixture::rooms;
using grid_fixture::rooms_in_lkey;
using grid_fixture::shown_rooms;

namespace {

// The rows a model made afresh over the cursor shows, every one counted.
QStringList fresh_rooms(db::cursor& c)
{
    forms::cursor_model fresh;
    fresh.set_fields({"room", "descript"});
    fresh.set_cursor(&c);
    fresh.know_count();
    return shown_rooms(fresh);
}

void go_room(db::cursor& c, const QString& room)
{
    for (c.go_top(); !c.eof(); c.skip(1))
        if (c.text("room").trimmed() == room)
            return;
    QFAIL(qPrintable(QStringLiteral("no room %1").arg(room)));
}

void add_room(db::cursor& c, const QString& room, const QString& descript = {})
{
    c.append();
    c.replace("org", "001");
    c.replace("firm", "001");
    c.replace("room", room);
    if (!descript.isEmpty())
        c.replace("descript", descript);
}

// Rooms 1000, 1001 ... of house 001/001 and a few of the houses 001/000 and 001/002 on either
// side of it, written in an order the seed shuffles (so that a sample of the table puts the
// house's count short of it or beyond it).
void shuffled_houses(rooms& h, int in_house, unsigned seed)
{
    std::vector<std::pair<QString, int>> rows;
    for (int k = 0; k < in_house; ++k)
        rows.emplace_back(QStringLiteral("001"), 1000 + k);
    for (int k = 0; k < in_house / 10; ++k) {
        rows.emplace_back(QStringLiteral("000"), 1000 + k);
        rows.emplace_back(QStringLiteral("002"), 1000 + k);
    }
    std::shuffle(rows.begin(), rows.end(), std::mt19937(seed));
    db::cursor& w = h.s->open("t_room", "shuffled");
    for (const auto& [firm, room] : rows) {
        w.append();
        w.replace("org", "001");
        w.replace("firm", firm);
        w.replace("room", QString::number(room));
    }
    w.save();
}

QString room_at(const forms::cursor_model& m, int row) { return m.data(m.index(row, 0)).toString(); }

}  // namespace

class test_grid_changes : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().run.g_autostart = true;
    }

    // Each change of one row inserts, moves or removes that row alone; the rows shown are
    // those a model made afresh shows, the bar on the cursor's row, and no view is reset.
    void row_changes_move_rows_without_a_reset()
    {
        rooms h(5);
        forms::cursor_model m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        db::cursor& c = rooms_in_lkey(h, m);
        QCOMPARE(shown_rooms(m), (QStringList{"101", "102", "103", "104", "105"}));
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        struct step {
            const char* what;
            std::function<void()> change;
            QStringList rooms;
        };
        const std::vector<step> steps{
            {"a stored row changed", [&] { go_room(c, "102"), c.replace("descript", "Garden"); },
             {"101", "102", "103", "104", "105"}},
            {"a row appended", [&] { add_room(c, "1025", "New"); }, {"101", "102", "1025", "103", "104", "105"}},
            {"a row deleted", [&] { go_room(c, "104"), c.mark_deleted(); }, {"101", "102", "1025", "103", "105"}},
            {"a row recalled", [&] { c.recall(); }, {"101", "102", "1025", "103", "104", "105"}},
            {"a key changed", [&] { go_room(c, "101"), c.replace("room", "1035"); },
             {"102", "1025", "103", "1035", "104", "105"}},
            {"an appended row deleted", [&] { add_room(c, "099"), c.mark_deleted(); },
             {"102", "1025", "103", "1035", "104", "105"}},
            {"a changed row deleted", [&] { go_room(c, "102"), c.mark_deleted(); }, {"1025", "103", "1035", "104", "105"}},
            {"a changed row recalled", [&] { c.recall(); }, {"102", "1025", "103", "1035", "104", "105"}},
        };
        for (const step& s : steps) {
            s.change();
            QVERIFY2(shown_rooms(m) == s.rooms, s.what);
            QVERIFY2(fresh_rooms(c) == s.rooms, s.what);
            QVERIFY2(resets.isEmpty(), s.what);
            if (!c.eof() && !c.is_deleted())
                QCOMPARE(m.data(m.index(m.row_of_current(), 0)).toString(), c.text("room").trimmed());
        }
        QCOMPARE(m.data(m.index(0, 1)).toString().trimmed(), QStringLiteral("Garden"));
        QCOMPARE(m.data(m.index(1, 1)).toString().trimmed(), QStringLiteral("New"));
        c.revert_all();  // the rows as stored again
        QCOMPARE(shown_rooms(m), (QStringList{"101", "102", "103", "104", "105"}));
        QCOMPARE(m.data(m.index(1, 1)).toString().trimmed(), QStringLiteral("Room 102"));
        const qsizetype after_revert = resets.size();
        c.revert_all();  // nothing pending: nothing to read again
        QCOMPARE(resets.size(), after_revert);
    }

    // Memo fields are read for the rows whose cells are asked for, by the row's number, and
    // leave the cursor's own row alone; another desk's change shows after a refresh.
    void memos_read_as_shown()
    {
        rooms h(40);
        db::cursor& c = h.s->open("t_room", "t_room");
        c.set_order("lkey");
        for (c.go_top(); !c.eof(); c.skip(1))
            c.replace("notes", QStringLiteral("note of ") + c.text("room").trimmed());
        c.save();
        go_room(c, "105");
        QCOMPARE(c.get("notes").text(), QStringLiteral("note of 105"));
        forms::cursor_model m;
        m.set_fields({"room", "notes"});
        m.set_cursor(&c);
        QCOMPARE(m.rowCount(), 40);
        for (int row : {0, 39, 17})
            QCOMPARE(m.data(m.index(row, 1)).toString(), QStringLiteral("note of %1").arg(101 + row));
        QCOMPARE(m.field_at(20, c.field_index("notes")).text(), QStringLiteral("note of 121"));
        QCOMPARE(c.text("room").trimmed(), QStringLiteral("105"));
        QCOMPARE(c.get("notes").text(), QStringLiteral("note of 105"));
        db::session other(h.inst);
        db::cursor& o = other.open("t_room", "t_room");
        o.set_order("lkey");
        go_room(o, "118");
        o.replace("notes", "changed elsewhere");
        o.save();
        c.refresh();
        QCOMPARE(m.data(m.index(17, 1)).toString(), QStringLiteral("changed elsewhere"));
        QCOMPARE(m.data(m.index(4, 1)).toString(), QStringLiteral("note of 105"));
    }

    // A work cursor's save keeps the rows shown (no other session writes them): appended
    // rows take their numbers, and the grid moves to them and reads on from them.
    void saves_of_a_work_cursor_keep_the_rows()
    {
        rooms h(0);
        db::cursor& w = h.s->create_work("w_room", "t_room");
        w.set_order("lkey");
        forms::cursor_model m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.set_fields({"room", "descript"});
        m.set_cursor(&w);
        for (const char* r : {"201", "203", "202"})
            add_room(w, QString::fromLatin1(r));
        QCOMPARE(shown_rooms(m), (QStringList{"201", "202", "203"}));
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        w.save();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(shown_rooms(m), (QStringList{"201", "202", "203"}));
        for (int row = 0; row < 3; ++row)
            QVERIFY(m.record_at(row) > 0);
        QVERIFY(m.go_row(2));
        QCOMPARE(w.text("room").trimmed(), QStringLiteral("203"));
        add_room(w, "2025");
        go_room(w, "201");
        w.mark_deleted();
        w.save();
        QCOMPARE(resets.size(), 0);
        QCOMPARE(shown_rooms(m), (QStringList{"202", "2025", "203"}));
        QCOMPARE(fresh_rooms(w), shown_rooms(m));
        QVERIFY(m.go_row(1));
        QCOMPARE(w.text("room").trimmed(), QStringLiteral("2025"));
        QCOMPARE(w.recno(), m.record_at(1));
        w.revert_all();  // nothing pending after the save
        QCOMPARE(resets.size(), 0);
    }

    // A fill that gives a work cursor the rows it holds keeps the grid's rows (the bar moves
    // to the top); a fill that changes a row, or one whose rows a statement wrote behind the
    // cursor, shows the rows as stored.
    void refills_with_the_rows_held_keep_the_grid()
    {
        rooms h(0);
        db::cursor& w = h.s->create_work(
            "w_list", db::table_def::parse(QStringLiteral("table w_list\nfield room C 9\nfield descript C 40\ntag byroom = room\n"), QString()));
        w.set_order("byroom");
        forms::cursor_model m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.set_fields({"room", "descript"});
        m.set_cursor(&w);
        const auto rows = [](std::initializer_list<std::pair<const char*, const char*>> given) {
            std::vector<std::vector<xbase::value>> out;
            for (const auto& [r, d] : given)
                out.push_back({xbase::value(QString::fromLatin1(r)), xbase::value(QString::fromLatin1(d))});
            return out;
        };
        const auto shown = [&] {
            QStringList r;
            for (int i = 0; i < m.rowCount(); ++i)
                r << room_at(m, i) + QLatin1Char(' ') + m.data(m.index(i, 1)).toString().trimmed();
            return r;
        };
        w.refill(rows({{"201", "a"}, {"202", "b"}, {"203", "c"}}));
        QCOMPARE(shown(), (QStringList{"201 a", "202 b", "203 c"}));
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QVERIFY(m.go_row(2));
        w.refill(rows({{"201", "a"}, {"202", "b"}, {"203", "c"}}));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(w.text("room").trimmed(), QStringLiteral("201"));   // at the top, as after any fill
        QCOMPARE(shown(), (QStringList{"201 a", "202 b", "203 c"}));
        // a row of the fill changed
        w.refill(rows({{"201", "a"}, {"202", "x"}, {"203", "c"}}));
        QCOMPARE(shown(), (QStringList{"201 a", "202 x", "203 c"}));
        // a statement wrote the table, and the fill gives what it wrote
        h.s->execute(QStringLiteral("UPDATE w_list SET descript = 'y' WHERE room = '203'"));
        w.refill(rows({{"201", "a"}, {"202", "x"}, {"203", "y"}}));
        QCOMPARE(shown(), (QStringList{"201 a", "202 x", "203 y"}));
        // the buffer's changes dropped by a fill of the same rows
        QVERIFY(m.go_row(0));
        w.replace("descript", QStringLiteral("pending"));
        QCOMPARE(shown().front(), QStringLiteral("201 pending"));
        w.refill(rows({{"201", "a"}, {"202", "x"}, {"203", "y"}}));
        QCOMPARE(shown(), (QStringList{"201 a", "202 x", "203 y"}));
    }

    // Rows of a stored table that another desk writes show after this desk's save (which
    // reads the rows again) and after a refresh.
    void another_desks_rows_show_after_a_save_or_a_refresh()
    {
        rooms h(3);
        forms::cursor_model m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        db::cursor& c = rooms_in_lkey(h, m);
        QCOMPARE(shown_rooms(m), (QStringList{"101", "102", "103"}));
        db::session other(h.inst);
        db::cursor& o = other.open("t_room", "t_room");
        o.set_order("lkey");
        add_room(o, "1015");
        o.save();
        go_room(c, "103");
        c.replace("descript", "Corner");
        c.save();
        QCOMPARE(shown_rooms(m), (QStringList{"101", "1015", "102", "103"}));
        go_room(o, "102");
        o.mark_deleted();
        o.save();
        c.refresh();
        QCOMPARE(shown_rooms(m), (QStringList{"101", "1015", "103"}));
        QCOMPARE(m.data(m.index(2, 1)).toString().trimmed(), QStringLiteral("Corner"));
    }

    // Only the first page known: a row placed within it is inserted there, one placed further
    // down is read when the view gets there.
    void rows_placed_beyond_the_rows_read()
    {
        rooms h(300);
        forms::cursor_model m;
        m.set_page_size(16);
        db::cursor& c = rooms_in_lkey(h, m);
        QCOMPARE(m.rowCount(), 256);
        add_room(c, "3505");  // after 350, row 249
        QCOMPARE(m.rowCount(), 257);
        QCOMPARE(m.data(m.index(250, 0)).toString(), QStringLiteral("3505"));
        add_room(c, "3905");  // after 390, not read yet
        QCOMPARE(m.rowCount(), 257);
        go_room(c, "120");
        c.mark_deleted();
        QCOMPARE(m.rowCount(), 256);
        m.know_count();
        QCOMPARE(m.rowCount(), 301);
        QCOMPARE(shown_rooms(m), fresh_rooms(c));
        QVERIFY(shown_rooms(m).contains("3905"));
    }

    // A house of many rooms opened on its last one: the last rows show from the bottom under
    // an estimated count; a walk up reaches the first room, the rows known move to their true
    // places as it meets the top (the views told, their indexes with them), and the count
    // is then exact. Home from the bottom counts first; another desk's room shows after a
    // refresh; a small house, or exact rows, are counted as before.
    void house_opened_at_its_last_room()
    {
        constexpr int n = 1500;
        // Seeds whose sample puts the count beyond the house, short of it, and on it.
        bool above = false, below = false;
        for (const unsigned seed : {1u, 2u, 3u}) {
            rooms h(0);
            shuffled_houses(h, n, seed);
            db::cursor& c = h.s->open("t_room", "t_room");
            c.set_order("lkey");
            c.set_scope("001001");
            c.go_bottom();
            const auto opened = [&](forms::cursor_model& m) {
                m.set_page_size(16);
                m.set_estimate_from(1000);
                m.set_fields({"room"});
                m.set_cursor(&c);
                return m.row_of_current();
            };
            {
                forms::cursor_model m;
                const int row = opened(m);
                QCOMPARE(m.record_at(row), c.recno());
                QCOMPARE(m.rowCount(), row + 1);
                above = above || row > n - 1;
                below = below || row < n - 1;
                for (int k = 0; k < 20; ++k)
                    QCOMPARE(room_at(m, row - k), QString::number(1000 + n - 1 - k));
                QSignalSpy moved(&m, &forms::cursor_model::rows_moved);
                QPersistentModelIndex here(m.index(row, 0));
                for (int r = row; r > 0; r -= 8)
                    m.data(m.index(r, 0));
                m.data(m.index(0, 0));
                QCoreApplication::processEvents();
                // told as rows come in at the top (the views scroll as far), or at the end
                // where the last step read from the top
                QVERIFY(moved.count() <= (row == n - 1 ? 0 : 1));
                if (!moved.isEmpty())
                    QCOMPARE(moved.at(0).at(0).toInt(), n - 1 - row);
                QCOMPARE(m.rowCount(), n);
                QCOMPARE(here.row(), n - 1);
                for (int r : {0, 1, 700, n - 2, n - 1})
                    QCOMPARE(room_at(m, r), QString::number(1000 + r));
                m.know_count();
                QCOMPARE(m.rowCount(), n);
                QCOMPARE(m.row_of_current(), n - 1);
            }
            {
                // A view of 20 rows opened there asks for its top row first, then the rows
                // below it; scrolled up a page and a half it asks for the rows above.
                forms::cursor_model m;
                const int row = opened(m);
                for (int k = 19; k >= 0; --k)
                    QCOMPARE(room_at(m, row - k), QString::number(1000 + n - 1 - k));
                for (int k = 20; k < 44; ++k)
                    QCOMPARE(room_at(m, row - k), QString::number(1000 + n - 1 - k));
                QCOMPARE(m.record_at(row), c.recno());
            }
            {
                // Home at once: the count first. The views hear of every row that comes or
                // goes, each while the count they know is the one before it.
                forms::cursor_model m;
                long long told = 0;
                bool in_step = true;
                const auto about = [&](int delta) {
                    return [&, delta](const QModelIndex&, int first, int last) {
                        in_step = in_step && m.rowCount() == told;
                        told += delta * (last - first + 1);
                    };
                };
                connect(&m, &QAbstractItemModel::rowsAboutToBeInserted, this, about(1));
                connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, this, about(-1));
                connect(&m, &QAbstractItemModel::modelReset, this, [&] { told = m.rowCount(); });
                const int row = opened(m);
                QCOMPARE(told, m.rowCount());
                QPersistentModelIndex here(m.index(row, 0));
                QCOMPARE(room_at(m, 0), QStringLiteral("1000"));
                QCoreApplication::processEvents();
                QCOMPARE(m.rowCount(), n);
                QCOMPARE(told, n);
                QVERIFY(in_step);
                QCOMPARE(here.row(), n - 1);
                QCOMPARE(room_at(m, n - 1), QString::number(1000 + n - 1));
            }
            {
                // The cursor gone to the top meanwhile: its row is counted for at once.
                forms::cursor_model m;
                opened(m);
                c.go_top();
                QCOMPARE(m.row_of_current(), 0);
                QCOMPARE(m.rowCount(), n);
                QCOMPARE(room_at(m, 0), QStringLiteral("1000"));
                QCOMPARE(room_at(m, n - 1), QString::number(1000 + n - 1));
                c.go_bottom();
            }
            {
                // Another desk's room at the end, then the list read again on its last row.
                forms::cursor_model m;
                opened(m);
                db::session other(h.inst);
                db::cursor& o = other.open("t_room", "t_room");
                add_room(o, "9999");
                o.save();
                c.refresh();
                c.go_bottom();
                m.reload();
                const int row = m.row_of_current();
                QCOMPARE(room_at(m, row), QStringLiteral("9999"));
                QCOMPARE(room_at(m, row - 1), QString::number(1000 + n - 1));
                m.know_count();
                QCOMPARE(m.rowCount(), n + 1);
                QCOMPARE(m.row_of_current(), n);
                go_room(o, "9999");
                o.mark_deleted();
                o.save();
                c.refresh();
            }
            for (const bool exact : {false, true}) {
                // Counted: exact rows, or a house smaller than the estimate's threshold.
                forms::cursor_model m;
                m.set_exact_rows(exact);
                m.set_page_size(16);
                m.set_estimate_from(exact ? 1000 : 100 * n);
                m.set_fields({"room"});
                m.set_cursor(&c);
                c.go_bottom();
                QCOMPARE(m.row_of_current(), n - 1);
                QCOMPARE(m.rowCount(), n);
            }
        }
        QVERIFY(above && below);
    }

    // The same in a grid, whichever side of the house the estimate fell: it opens on the last
    // room, a page up shows the rooms before it, Ctrl+Home the first room on the first row
    // and Ctrl+End the last room on the last row, the record following each move.
    void grid_on_a_house_opened_at_its_last_room()
    {
        constexpr int n = 1500;
        for (const unsigned seed : {1u, 2u}) {
            rooms h(0);
            shuffled_houses(h, n, seed);
            db::cursor& c = h.s->open("t_room", "t_room");
            c.set_order("lkey");
            c.set_scope("001001");
            c.go_bottom();
            forms::grid_view v("i_rooms", {}, nullptr);
            forms::cursor_model& m = v.model_();
            m.set_page_size(16);
            m.set_estimate_from(1000);
            m.set_fields({"room"});
            m.set_cursor(&c);
            v.resize(300, 400);
            v.show();
            v.show_current();
            QCoreApplication::processEvents();
            const auto current_room = [&] { return room_at(m, v.currentIndex().row()); };
            QCOMPARE(current_room(), QString::number(1000 + n - 1));
            QTest::keyClick(&v, Qt::Key_PageUp);
            QCoreApplication::processEvents();
            QVERIFY(current_room().toInt() < 1000 + n - 5);
            QCOMPARE(c.text("room").trimmed(), current_room());
            QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
            QCoreApplication::processEvents();
            QCOMPARE(m.rowCount(), n);
            QCOMPARE(v.currentIndex().row(), 0);
            QCOMPARE(current_room(), QStringLiteral("1000"));
            QCOMPARE(v.rowAt(0), 0);
            QCOMPARE(c.text("room").trimmed(), QStringLiteral("1000"));
            QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::processEvents();
            QCOMPARE(v.currentIndex().row(), n - 1);
            QCOMPARE(current_room(), QString::number(1000 + n - 1));
            QCOMPARE(c.text("room").trimmed(), current_room());
        }
    }
};

QTEST_MAIN(test_grid_changes)
#include "test_grid_changes.moc"
