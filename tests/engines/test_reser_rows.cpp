// The row steps of a reservation's grids: paths with their derived rows, board rows, due
// dates and price agreements, in the buffers of the session that edits the reservation.
#include <map>
#include <random>
#include <set>

#include <QtTest>

#include "engine_desk.h"
#include "engines/reservation/reser_rows.h"
#include "platform/db/error.h"
#include "platform/os/clock.h"

using engines::reservation::reser_rows;

namespace {

// The position is padded on the left to three characters, so path 2 ends in "  2". The tests seek
// with this key and append a date to it to reach a path's board rows.
QString path_key(desk& d, int position) { return d.key(R1) + xbase::padl(QString::number(position), 3); }

// A stored reservation R1 with paths at the given positions (each 3 nights from 10 May,
// two room bookings, a board row per day, day rows, an attraction event and the stay
// history of the three roles).
void stored_paths(desk& d, const std::vector<int>& positions)
{
    // The head is created with the number of paths that follow, because the row steps keep its
    // count in line with the paths and the tests compare the two.
    reserve(d, {{QStringLiteral("user"), QStringLiteral("ANNA")}}, int(positions.size()));
    int count = 0;
    for (int pos : positions) {
        // The count field is the display number and runs 1, 2, 3 in insertion order, whatever
        // positions are passed. The position is the identity of a path, the count only its place
        // in the list.
        d.h.path(R1, pos, ymd(2030, 5, 10), 3, 2, {{QStringLiteral("count"), decimal(++count)}});
        for (const char* room : {"101", "102"})
            d.h.booking(R1, pos, QString::fromLatin1(room), {{QStringLiteral("beds"), dec("1")}});
        house_fixture::stay s;
        s.ident = house_fixture::ident(R1);
        s.position = pos;
        s.beds = dec("2");
        s.number = 2;
        d.h.days(s, ymd(2030, 5, 10), 3);
        // The bound is inclusive: 3 nights from 10 May give four board rows, 10 to 13 May, so the
        // day of departure has one too. board_rows() relies on this when it expects 8 rows for two
        // paths.
        for (int k = 0; k <= 3; ++k)
            d.h.insert(QStringLiteral("s_reser_bo"), {{QStringLiteral("ident"), house_fixture::ident(R1)},
                                                      {QStringLiteral("pos"), decimal(pos)},
                                                      {QStringLiteral("regdate"), ymd(2030, 5, 10).add_days(k)},
                                                      {QStringLiteral("position"), QStringLiteral("0001")}});
        d.h.insert(QStringLiteral("s_attrevent"), {{QStringLiteral("type"), QStringLiteral("R")},
                                                   {QStringLiteral("ident"), house_fixture::ident(R1)},
                                                   {QStringLiteral("position"), decimal(pos)},
                                                   {QStringLiteral("attrpos"), decimal(1)}});
        // One row per role makes three per path, so three stored paths give 9 rows and deleting
        // one path leaves 6.
        for (const char* role : {"1", "2", "3"})
            d.h.insert(QStringLiteral("s_guest_st"), {{QStringLiteral("guest"), house_fixture::guest_no(1)},
                                                      {QStringLiteral("orgc"), d.h.org()},
                                                      {QStringLiteral("firmc"), d.h.firm()},
                                                      {QStringLiteral("ident"), house_fixture::ident(R1)},
                                                      {QStringLiteral("position"), decimal(pos)},
                                                      {QStringLiteral("type"), QString::fromLatin1(role)}});
    }
}

// "position:count" of the reservation's paths as the buffer has them, in key order; the
// current path stays current.
QString paths_in_buffer(desk& d)
{
    db::cursor& p = d.c("s_reser_p");
    // 0 stands for "no current row" and tells the end of this helper that there is no record to go
    // back to.
    const long long at = p.eof() ? 0 : p.recno();
    QStringList out;
    const QString key = d.key(R1);
    // The scan starts at the first key of the reservation and ends at the first key with another
    // prefix, so the rows must be in key order under the cursor's active order.
    if (p.seek(key))
        for (; !p.eof() && p.key_value().text().startsWith(key); p.skip())
            out << QStringLiteral("%1:%2").arg(num(p.number(QStringLiteral("position"))), num(p.number(QStringLiteral("count"))));
    // Without this step the cursor would stay behind the last path, and a row step called next
    // would act on the wrong row. If the cursor began at the end of the file, it is left where the
    // scan stopped.
    if (at != 0)
        p.go_record(at);
    return out.join(u',');
}

// Rows of R1 the store holds (not deleted), by a query past the cursors.
long long stored_count(desk& d, const QString& table, const QString& where = {})
{
    long long n = 0;
    // The extra condition is pasted into the statement as it stands, so callers pass complete SQL
    // such as "position = 2"; only the ident is bound as a parameter.
    d.h.session().read_rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ident = ?%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" AND ") + where),
                            {house_fixture::ident(R1)}, [&](const std::vector<xbase::value>& r) {
                                n = r[0].number().to_int();
                                // COUNT(*) gives a single row, so the reader asks for no more
                                // after it.
                                return false;
                            });
    return n;
}

// The result has the same "position:count" form as paths_in_buffer(), so buffer and store can be
// held against the same expected text. This one reads the stored rows and therefore shows a change
// only after a save.
QString stored_paths_list(desk& d)
{
    QStringList out;
    d.h.session().read_rows(QStringLiteral("SELECT position, count FROM s_reser_p WHERE ident = ? ORDER BY position"),
                            {house_fixture::ident(R1)}, [&](const std::vector<xbase::value>& r) {
                                out << QStringLiteral("%1:%2").arg(num(r[0].number()), num(r[1].number()));
                                return true;
                            });
    return out.join(u',');
}

// The row steps move the path cursor themselves, so this is how the tests learn which path a step
// left current.
int current_position(desk& d) { return d.c("s_reser_p").number(QStringLiteral("position")).to_int(); }

}  // namespace

// Each test builds its own desk, fills the store through the fixture, opens the buffers and only
// then creates the reser_rows object on the same session. Expectations on the cursors show the
// buffers; stored_count() and stored_paths_list() show what a save has written.
class test_reser_rows : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function, so global state set by one test does not carry
    // over into the next.
    void init() { reset_globals(); }

    void delete_stored_path_marks_its_rows();
    void delete_added_path_leaves_no_trace();
    void copy_takes_every_room_booking();
    void add_and_copy_outside_a_path();
    void random_path_edits();
    void two_desks_add_a_path_at_once();
    void board_rows();
    void due_dates();
    void price_agreements();
};

void test_reser_rows::delete_stored_path_marks_its_rows()
{
    desk d;
    stored_paths(d, {1, 2, 3});
    d.open();
    d.on_head();
    d.on_path(2);
    reser_rows rows(d.h.session());
    QVERIFY(rows.may_delete_path());
    // A step returns its own number when it did its work, here 1; the tests of refused steps
    // expect 0.
    QCOMPARE(rows.popup005_1(), 1);
    // Path 3 keeps its position but its display number falls from 3 to 2, closing the gap in the
    // numbering.
    QCOMPARE(paths_in_buffer(d), QStringLiteral("1:1,3:2"));
    QCOMPARE(current_position(d), 1);  // the first path after a delete
    QCOMPARE(num(d.head_num("count")), QStringLiteral("2"));
    // nothing is stored before the save
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_hq")), 6LL);
    d.save();
    QCOMPARE(stored_paths_list(d), QStringLiteral("1:1,3:2"));
    // Rows derived from the path must go with it in the same save. The board rows are checked
    // separately because their path column is pos; in that table, position holds a code such as
    // "0001".
    for (const char* t : {"s_reser_d", "s_reser_hq", "s_attrevent", "s_guest_st"})
        QCOMPARE(stored_count(d, QString::fromLatin1(t), QStringLiteral("position = 2")), 0LL);
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_bo"), QStringLiteral("pos = 2")), 0LL);
    // Three paths with two room bookings each made 6 rows; without path 2, 4 remain.
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_hq")), 4LL);
    QCOMPARE(stored_count(d, QStringLiteral("s_guest_st")), 6LL);
    // the next path takes the highest position plus 1
    d.on_path(3);
    // Position 2 is free again but is not reused: with 1 and 3 left, the new path gets 4, while
    // its display number is 3.
    QCOMPARE(rows.popup005_2(), 2);
    QCOMPARE(current_position(d), 4);
    QCOMPARE(paths_in_buffer(d), QStringLiteral("1:1,3:2,4:3"));
    // the new path starts where the path it was added from arrives, with the head's stamps
    QCOMPARE(d.c("s_reser_p").stamp(QStringLiteral("arrival")), xbase::datetime::from_parts(ymd(2030, 5, 10), 14));
    // Departure equals arrival, so an added path begins with no nights, unlike the 3-night path it
    // was added from.
    QCOMPARE(d.c("s_reser_p").stamp(QStringLiteral("departure")), xbase::datetime::from_parts(ymd(2030, 5, 10), 14));
    QCOMPARE(xbase::rtrim(d.c("s_reser_p").text(QStringLiteral("user"))), QStringLiteral("ANNA"));
    QCOMPARE(num(d.head_num("count")), QStringLiteral("3"));
    // with one path left the menu offers no delete
    d.c("s_reser").replace(QStringLiteral("count"), decimal(1));
    // Three paths are still in the buffer here, so the answer follows the head's count, which was
    // just set to 1, and not the number of path rows.
    QVERIFY(!rows.may_delete_path());
}

void test_reser_rows::delete_added_path_leaves_no_trace()
{
    desk d;
    stored_paths(d, {1});
    d.open();
    d.on_head();
    d.on_path(1);
    reser_rows rows(d.h.session());
    // The copy is made but not saved, so what follows deletes a path that exists in the buffers
    // alone.
    QCOMPARE(rows.popup005_3(), 3);
    QCOMPARE(current_position(d), 2);
    QCOMPARE(rows.popup001_2(), 2);  // a board row of the copy
    QVERIFY(rows.may_delete_path());
    // The path is selected again so that the delete acts on the copy and not on a row the board
    // step may have left current.
    d.on_path(2);
    QCOMPARE(rows.popup005_1(), 1);
    QCOMPARE(paths_in_buffer(d), QStringLiteral("1:1"));
    QCOMPARE(num(d.head_num("count")), QStringLiteral("1"));
    // the head's count went to 2 and back: its buffer holds its stored values again
    d.on_head();
    // A row whose fields return to their stored values must count as unchanged; otherwise the next
    // save would write a head nobody altered.
    QCOMPARE(d.c("s_reser").state(), db::row_state::stored);
    // The copy's path, bookings and board row were added and dropped before any save, so no table
    // may hold an insert or a delete to write.
    for (const char* t : {"s_reser_p", "s_reser_hq", "s_reser_bo", "s_reser_d"})
        QVERIFY2(!d.c(t).has_pending(), t);
}

void test_reser_rows::copy_takes_every_room_booking()
{
    desk d;
    reserve(d, {{QStringLiteral("user"), QStringLiteral("ANNA")}}, 1);
    d.h.path(R1, 1, ymd(2030, 5, 10), 4, 2,
             {{QStringLiteral("boardtype"), QStringLiteral("HB")}, {QStringLiteral("checkio"), QStringLiteral("1")}});
    // A count this large shows that the copy works through the whole list of bookings and does not
    // stop after the first ones.
    const int rooms = 300;
    // The number is padded with zeros to three digits, giving R001 to R300.
    for (int r = 1; r <= rooms; ++r)
        d.h.booking(R1, 1, QStringLiteral("R%1").arg(r, 3, 10, QChar(u'0')), {{QStringLiteral("beds"), dec("2")}});
    d.open();
    d.on_head();
    d.on_path(1);
    reser_rows rows(d.h.session());
    QCOMPARE(rows.popup005_3(), 3);
    db::cursor& p = d.c("s_reser_p");
    QCOMPARE(current_position(d), 2);
    // A copy follows on from its source: 10 May plus 4 nights is 14 May, at the departure hour 10.
    // An added path instead starts at the arrival of the path it came from.
    QCOMPARE(p.stamp(QStringLiteral("arrival")), xbase::datetime::from_parts(ymd(2030, 5, 14), 10));
    QCOMPARE(p.stamp(QStringLiteral("departure")), xbase::datetime::from_parts(ymd(2030, 5, 14), 10));
    // The length of stay is not taken over, although board type and check-in/out field are,
    // because the copy's arrival and departure are the same moment.
    QCOMPARE(num(p.number(QStringLiteral("nights"))), QStringLiteral("0"));
    QCOMPARE(p.text(QStringLiteral("boardtype")), QStringLiteral("HB"));
    QCOMPARE(p.text(QStringLiteral("checkio")), QStringLiteral("1"));
    QCOMPARE(num(p.number(QStringLiteral("count"))), QStringLiteral("2"));
    d.save();
    // The cast gives both sides of QCOMPARE the same type, which it requires.
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_hq"), QStringLiteral("position = 2")), qint64(rooms));
    // The last room is looked up by name as well, so a right total made of wrong or repeated
    // rooms, or of bookings without their beds, would not pass.
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_hq"), QStringLiteral("position = 2 AND beds = 2 AND room = 'R300'")), 1LL);
    QCOMPARE(stored_paths_list(d), QStringLiteral("1:1,2:2"));
}

void test_reser_rows::add_and_copy_outside_a_path()
{
    // a reservation without paths: an add gives position 1 with empty dates, a copy nothing
    desk d;
    reserve(d, {}, 0);
    d.open();
    d.on_head();
    reser_rows rows(d.h.session());
    // Skipping once from the bottom leaves the cursor past the last row, the state in which there
    // is no current path.
    d.c("s_reser_p").go_bottom();
    d.c("s_reser_p").skip();
    QVERIFY(!rows.path_of_head());
    // Copy and delete need a current path and report 0 without one, while the add below works from
    // nothing and returns 2.
    QCOMPARE(rows.popup005_3(), 0);
    QCOMPARE(rows.popup005_1(), 0);
    QCOMPARE(rows.popup005_2(), 2);
    // With no positions in use, the highest plus 1 comes to 1.
    QCOMPARE(current_position(d), 1);
    QVERIFY(d.c("s_reser_p").stamp(QStringLiteral("arrival")).empty());
    QCOMPARE(num(d.head_num("count")), QStringLiteral("1"));
}

void test_reser_rows::random_path_edits()
{
    // Random adds, copies and deletes of stored and new paths, saved now and then: after
    // every step the display numbers run 1..n by position and the head counts n; after every
    // save the store holds exactly the paths of the model and no row of a deleted path.
    std::mt19937 rnd(20301);
    for (int round = 0; round < 4; ++round) {
        desk d;
        stored_paths(d, {1, 2, 3});
        d.open();
        d.on_head();
        d.on_path(1);
        reser_rows rows(d.h.session());
        // The model holds the live positions, rooms the bookings expected for each, and gone the
        // deleted positions whose rows must be absent after a save. A position is in model or in
        // gone, not in both.
        std::set<int> model{1, 2, 3};
        std::map<int, int> rooms{{1, 2}, {2, 2}, {3, 2}};
        std::set<int> gone;
        for (int step = 0; step < 25; ++step) {
            // 0 adds, 1 copies, 2 deletes if the menu allows it and 3 saves. A delete that is not
            // allowed falls through all branches, and the step then only moves to another path.
            const int what = int(rnd() % 4);
            if (what == 0) {
                const int pos = current_position(d);
                QCOMPARE(rows.popup005_2(), 2);
                // The model is extended after this comparison, so rbegin() is still the highest
                // position before the add.
                QCOMPARE(current_position(d), *model.rbegin() + 1);
                model.insert(current_position(d));
                rooms[current_position(d)] = 0;
                // A position can come back: after deleting 3 from 1, 2, 3 the next add takes 3
                // again. It must then leave gone, or the checks after a save would expect its rows
                // to be missing.
                gone.erase(current_position(d));
                Q_UNUSED(pos);
            } else if (what == 1) {
                // The source is noted first because the copy becomes current, and its expected
                // number of bookings is that of the source.
                const int from = current_position(d);
                QCOMPARE(rows.popup005_3(), 3);
                model.insert(current_position(d));
                rooms[current_position(d)] = rooms[from];
                gone.erase(current_position(d));
            } else if (what == 2 && rows.may_delete_path()) {
                // The position is read before the delete, which makes the first remaining path
                // current.
                const int pos = current_position(d);
                QCOMPARE(rows.popup005_1(), 1);
                model.erase(pos);
                rooms.erase(pos);
                gone.insert(pos);
                QCOMPARE(current_position(d), *model.begin());
            } else if (what == 3) {
                d.save();
                QStringList want;
                int n = 0;
                for (int pos : model)
                    want << QStringLiteral("%1:%2").arg(pos).arg(++n);
                QCOMPARE(stored_paths_list(d), want.join(u','));
                // Deleted positions are checked only after a save, since until then their rows are
                // still in the store.
                for (int pos : gone) {
                    const QString at = QStringLiteral("position = %1").arg(pos);
                    QCOMPARE(stored_count(d, QStringLiteral("s_reser_hq"), at), 0LL);
                    QCOMPARE(stored_count(d, QStringLiteral("s_reser_d"), at), 0LL);
                    QCOMPARE(stored_count(d, QStringLiteral("s_reser_bo"), QStringLiteral("pos = %1").arg(pos)), 0LL);
                }
                // An added path is expected to have 0 bookings, a copy as many as its source had.
                for (const auto& [pos, r] : rooms)
                    QCOMPARE(stored_count(d, QStringLiteral("s_reser_hq"), QStringLiteral("position = %1").arg(pos)), qint64(r));
            }
            // move to a random path of the model, as a user clicking in the grid
            auto it = model.begin();
            // The model cannot be empty here: may_delete_path() refuses the last path, so the
            // division has a nonzero divisor and the iterator stays in range.
            std::advance(it, rnd() % model.size());
            d.on_path(*it);
            QStringList want;
            int n = 0;
            for (int pos : model)
                want << QStringLiteral("%1:%2").arg(pos).arg(++n);
            // This runs after every step, saved or not. For positions 1, 3 and 4 the expected text
            // is "1:1,3:2,4:3".
            QCOMPARE(paths_in_buffer(d), want.join(u','));
            QCOMPARE(d.head_num("count").to_int(), int(model.size()));
        }
    }
}

void test_reser_rows::two_desks_add_a_path_at_once()
{
    // Both desks find position 2 free; the second save is refused and keeps its buffer.
    desk d;
    stored_paths(d, {1});
    d.open();
    d.on_head();
    d.on_path(1);
    // A second session on the same instance plays the other desk: it shares the store but has its
    // own cursors and buffers.
    db::session s2(d.h.session().inst_ptr());
    engines::common::reservation_context ctx2(s2, nullptr, QStringLiteral("s_reser"), framework::g());
    ctx2.open_tables();
    QVERIFY(ctx2.s_reser().seek(d.key(R1)));
    QVERIFY(ctx2.s_reser_p().seek(path_key(d, 1)));
    reser_rows mine(d.h.session()), theirs(ctx2.session());
    // Neither desk has saved yet, so both work out position 2 from the one stored path.
    QCOMPARE(mine.popup005_2(), 2);
    QCOMPARE(theirs.popup005_3(), 3);
    QCOMPARE(ctx2.s_reser_p().number(QStringLiteral("position")).to_int(), 2);
    d.save();
    std::vector<db::cursor*> all;
    // Only cursors that can be written belong in the save, so work tables and read-only cursors
    // are left out.
    for (db::cursor* c : ctx2.session().cursors())
        if (!c->is_work() && !c->is_read_only())
            all.push_back(c);
    bool refused = false;
    try {
        ctx2.session().save(all);
    } catch (const db::error& e) {
        // The clash may be reported as a conflict or as a broken unique key, and both count. Any
        // other error leaves refused false and fails the test.
        refused = e.code() == db::errc::conflict || e.code() == db::errc::unique;
    }
    QVERIFY(refused);
    QVERIFY(ctx2.s_reser_p().has_pending());
    QCOMPARE(stored_paths_list(d), QStringLiteral("1:1,2:2"));
    // The first desk added an empty path and the second copied one with two bookings. Finding none
    // at position 2 shows that the refused save left no bookings behind.
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_hq"), QStringLiteral("position = 2")), 0LL);
}

void test_reser_rows::board_rows()
{
    desk d;
    stored_paths(d, {1, 2});
    d.open();
    d.on_head();
    d.on_path(2);
    reser_rows rows(d.h.session());
    db::cursor& bo = d.c("s_reser_bo");
    // A board row's key is the path key, the date as yyyymmdd and then the row's position code, so
    // a key cut off after the date finds the first row of that day.
    QVERIFY(bo.seek(path_key(d, 2) + QStringLiteral("20300511")));
    QVERIFY(!rows.may_remove_board());  // a main row
    // two rows by hand on one date
    QCOMPARE(rows.popup001_2(), 2);
    QCOMPARE(bo.day(QStringLiteral("regdate")), ymd(2030, 5, 10));  // the path's first row is current
    // The add moved the cursor to 10 May, and a new row takes the date of the current row. Without
    // seeking 11 May again, the second row would land on the wrong day.
    QVERIFY(bo.seek(path_key(d, 2) + QStringLiteral("20300511")));
    QCOMPARE(rows.popup001_2(), 2);
    QStringList on11;
    const QString k11 = path_key(d, 2) + QStringLiteral("20300511");
    for (bo.seek(k11); !bo.eof() && bo.key_value().text().startsWith(k11); bo.skip())
        on11 << bo.text(QStringLiteral("position"));
    // Both added rows get the same code, so two rows may share a full key and a seek for "0006"
    // finds one of them.
    QCOMPARE(on11, (QStringList{QStringLiteral("0001"), QStringLiteral("0006"), QStringLiteral("0006")}));
    QVERIFY(bo.seek(k11 + QStringLiteral("0006")));
    QCOMPARE(num(bo.number(QStringLiteral("pos"))), QStringLiteral("2"));
    QCOMPARE(xbase::rtrim(bo.text(QStringLiteral("user"))), QStringLiteral("ANNA"));
    QVERIFY(rows.may_remove_board());
    // removing an added row drops it; the next key becomes current
    QCOMPARE(rows.popup001_1(), 1);
    QVERIFY(!bo.eof());
    QVERIFY(bo.key_value().text() >= k11 + QStringLiteral("0006"));
    d.save();
    // Of the two added rows one was dropped before the save, so one is stored.
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_bo"), QStringLiteral("position = '0006'")), 1LL);
    // a stored row is marked, the next row becomes current
    QVERIFY(bo.seek(k11 + QStringLiteral("0006")));
    QCOMPARE(rows.popup001_1(), 1);
    // The last "0006" of 11 May is gone, so the next key in order is path 2's row for 12 May.
    QCOMPARE(bo.day(QStringLiteral("regdate")), ymd(2030, 5, 12));
    d.save();
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_bo"), QStringLiteral("position = '0006'")), 0LL);
    // What remains is the fixture's own rows: two paths with four days each.
    QCOMPARE(stored_count(d, QStringLiteral("s_reser_bo")), 8LL);
}

void test_reser_rows::due_dates()
{
    desk d;
    stored_paths(d, {1});
    d.h.insert(QStringLiteral("s_dates"), {{QStringLiteral("ident"), house_fixture::ident(R1)},
                                           {QStringLiteral("datetype"), QStringLiteral("05")},
                                           {QStringLiteral("termdate"), xbase::datetime::from_parts(ymd(2030, 5, 1))}});
    d.open();
    d.on_head();
    reser_rows rows(d.h.session());
    db::cursor& dt = d.c("s_dates");
    QVERIFY(dt.seek(d.key(R1) + QStringLiteral("05")));
    QVERIFY(!rows.may_remove_date());
    QCOMPARE(rows.popup003_2(), 2);
    // The second add makes another row with the same type "95"; duplicates are allowed, which the
    // removal below depends on.
    QCOMPARE(rows.popup003_2(), 2);
    QCOMPARE(dt.text(QStringLiteral("datetype")), QStringLiteral("05"));  // the first due date is current
    QVERIFY(dt.seek(d.key(R1) + QStringLiteral("95")));
    // A date added by hand starts with autoctrl set and without a date of its own.
    QVERIFY(dt.logical(QStringLiteral("autoctrl")));
    QVERIFY(dt.stamp(QStringLiteral("termdate")).empty());
    QVERIFY(rows.may_remove_date());
    QCOMPARE(rows.popup003_1(), 1);
    QVERIFY(dt.seek(d.key(R1) + QStringLiteral("95")));  // the other manual date
    d.save();
    // Two were added and one removed before the save, so a single "95" row reaches the store.
    QCOMPARE(stored_count(d, QStringLiteral("s_dates"), QStringLiteral("datetype = '95'")), 1LL);
    QVERIFY(dt.seek(d.key(R1) + QStringLiteral("95")));
    QCOMPARE(rows.popup003_1(), 1);
    d.save();
    // Only the "05" date from the fixture is left, the one may_remove_date() turned down.
    QCOMPARE(stored_count(d, QStringLiteral("s_dates")), 1LL);
}

void test_reser_rows::price_agreements()
{
    // The clock stands still at 9:00 so that the stamp written into a new row can be compared for
    // equality.
    os::fixed_clock clock(QDateTime(QDate(2030, 5, 1), QTime(9, 0)));
    desk d;
    stored_paths(d, {1});
    // The items leave a gap at 3 and 4, and item 2 is locked.
    for (int item : {1, 2, 5})
        d.h.insert(QStringLiteral("s_reser_pr"), {{QStringLiteral("ident"), house_fixture::ident(R1)},
                                                  {QStringLiteral("itemid"), decimal(item)},
                                                  {QStringLiteral("prorder"), decimal(item)},
                                                  {QStringLiteral("locked"), item == 2 ? QStringLiteral("Y") : QStringLiteral(" ")}});
    d.open();
    d.on_head();
    reser_rows rows(d.h.session());
    db::cursor& pr = d.c("s_reser_pr");
    struct step {
        long long order;
        int item, prorder;
    };
    // The item number is the highest plus 1, so the gap stays open: 6, 7, 8. The order passed
    // decides prorder: 3 is taken as given, 0 yields the row's own item number 7, and -1 yields 0.
    for (const step& s : {step{3, 6, 3}, step{0, 7, 7}, step{-1, 8, 0}}) {
        QCOMPARE(rows.popup013_2(s.order), 2);
        QCOMPARE(pr.number(QStringLiteral("itemid")).to_int(), s.item);
        QCOMPARE(pr.number(QStringLiteral("prorder")).to_int(), s.prorder);
        QCOMPARE(pr.stamp(QStringLiteral("wdate")), os::clock::now_value());
        QVERIFY(pr.stamp(QStringLiteral("cdate")).empty());
    }
    // a locked row is neither offered nor removed
    QVERIFY(pr.seek(d.key(R1) + QStringLiteral("    2")));
    QVERIFY(!rows.may_remove_price());
    // The step itself refuses a locked row, so the lock holds even for a caller that does not ask
    // may_remove_price() first.
    QCOMPARE(rows.popup013_1(), 0);
    QVERIFY(!pr.is_deleted());
    // an added row goes, a stored one is marked and stays current
    QVERIFY(pr.seek(d.key(R1) + QStringLiteral("    7")));
    QCOMPARE(rows.popup013_1(), 1);
    // Item 7 was not yet stored, so it leaves the buffer at once and the next key, 8, becomes
    // current.
    QCOMPARE(pr.number(QStringLiteral("itemid")).to_int(), 8);
    QVERIFY(pr.seek(d.key(R1) + QStringLiteral("    5")));
    QCOMPARE(rows.popup013_1(), 1);
    // Item 5 is stored, so its row stays in the buffer with a deletion mark until the save removes
    // it.
    QVERIFY(pr.is_deleted());
    QCOMPARE(pr.number(QStringLiteral("itemid")).to_int(), 5);
    d.save();
    QStringList items;
    d.h.session().read_rows(QStringLiteral("SELECT itemid FROM s_reser_pr WHERE ident = ? ORDER BY itemid"), {house_fixture::ident(R1)},
                            [&](const std::vector<xbase::value>& r) {
                                items << num(r[0].number());
                                return true;
                            });
    // From 1, 2, 5 and the added 6, 7, 8, the save drops the marked 5, and 7 was never written.
    QCOMPARE(items.join(u','), QStringLiteral("1,2,6,8"));
}

// The guiless main needs no display. The moc output is included below because the Q_OBJECT class
// is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(test_reser_rows)
#include "test_reser_rows.moc"
