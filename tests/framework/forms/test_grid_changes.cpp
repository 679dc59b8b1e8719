// The grid model's changes of single rows: rows inserted, moved and removed where the model
// knows their neighbours, a work cursor's save, and rows another desk writes.
#include <QtTest>

#include <functional>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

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
};

QTEST_MAIN(test_grid_changes)
#include "test_grid_changes.moc"
