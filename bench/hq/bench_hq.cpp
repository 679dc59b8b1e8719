// bench_hq: the reservation engine against the raw SQL the same work needs.
//
// Cases, each timed in interleaved rounds against its floor (median of the per-round
// ratios):
//   resdcreate+roomstatus  a group of 10 paths x 14 nights whose guests changed: the pass
//                          over every path (allpath "THIS.resdcreate()"), each path's 14
//                          daily rows rewritten in the buffer. Floor: read the head, the 10
//                          paths and their day rows, and make in memory the rows the pass
//                          leaves in its buffers (a later save writes them): the day rows' and
//                          paths' booked guests and the head's guests worked out from the paths'
//                          guests as the desk changed them (learnt from the engine's saved runs,
//                          in each of the two states the rounds alternate).
//   invoicetotal w_journal the billing grid's total box: an open head of 400 lines with
//                          three VAT rates, recomputed with nothing to change. Floor: read
//                          the VAT codes, the head and its 400 lines and sum them.
//   invoicetotal s_journal the same head on the journal table (booking, automatic invoice).
//   ..., fair floor        both again against a floor that also reads what the engine must
//                          read for the same result: each line's converted price and
//                          currencies (whether a line is to be written) and, for the grid,
//                          each row's head key (a grid may hold other heads' rows after the
//                          head's) and chosen quantity (the returned total).
//   boardrecords+boardcreate  a group of 20 paths x 30 nights with three meal slots and two
//                          special meals (1,860 board rows) whose guests changed: the pass
//                          "THIS.boardrecords()", "THIS.boardcreate('G')". Floor: read the
//                          paths and their board rows, and make in memory the rows the pass
//                          leaves in its buffers, each board row read that the engine's saved
//                          runs changed with the values they left (learnt as above) in a plain
//                          vector.
//   attrboard              the same group after the change, the dinner-bound events (600)
//                          following the meals. Floor: read the attraction bound to the
//                          dinners, the board rows, sum the dinners per day, read each path's
//                          events, and make the events the pass leaves in its buffers (their
//                          values learnt as above) in memory.
//   pinad+terms            10 paths: "THIS.pinad()" and the term methods with nothing to
//                          change. Floor: the reads of each call (the type's code, first bill,
//                          paths and house; the guest, reminder rows and head) with those of
//                          hqvar in one read transaction a call; again with the seven reads in
//                          one, and with each read in autocommit.
// The floors are the raw kit's (hq_floor.cpp). Before its rounds each case compares: the rows
// the floor makes are those the engine's saved runs wrote (record numbers and values of the
// columns set) and all among those it reads, the totals are the engine's, the
// terms the floor reads are those the engine holds. After each case: the rows an unchanged
// second run leaves pending (0).
//
// The engine keeps answers between calls (its cursors' kept seeks, the configuration's kept
// lookups) while their files stay as they were: each case runs cold, another desk's commit to
// each file (hqvar, hqfix, hqshared) before each engine call, and warm, on unchanged data, with
// the statements of a cold and of a warm call printed after; the goals hold for cold.
//
// BENCH_HQ_ROUNDS=<n> runs n rounds of each case (41), for a profile; BENCH_HQ_ONLY=<name's
// start> runs the other cases one round.
//
// Output, one line per case, with the medians of wall and processor time (steadier on a busy
// machine) and the disk syncs of each side:
//   <case>, cold|warm: engine <ms> ms (cpu <ms> ms, <n> syncs), floor <ms> ms (cpu ...), ratio <r>, cpu ratio <q>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_statements.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "hq_floor.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

using bench::ms;
using bench::median;

const date arrival = ymd(2030, 6, 10);
// BENCH_HQ_ROUNDS=<n>: more rounds, for a profile of the cases.
const int rounds = qEnvironmentVariableIsSet("BENCH_HQ_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_HQ_ROUNDS") : 41;

// What a case's cold rounds need: other desks' commits to the files the engine keeps answers
// of (its cursors' kept seeks, the configuration's kept lookups), and the session whose
// statements show that a cold call reads again.
struct cold_rounds {
    bench::other_desk& desks;
    db::session& s;
};

// Engine and floor of one case in interleaved rounds, the one first that went second in the
// round before; `between` runs untimed after each side (it puts the engine's state back).
// Twice: cold, another desk's commit to each file after each side (so before each engine
// call), and warm, on unchanged data; the goal holds for cold.
void compare_kept(const cold_rounds& cold, const char* name, const std::function<void()>& engine, const std::function<void()>& between,
                  const std::function<void()>& floor)
{
    engine(), between(), floor(), between();  // warm
    // BENCH_HQ_ONLY=<case name's start>: the other cases once, this one for the rounds
    const QString only = qEnvironmentVariable("BENCH_HQ_ONLY");
    const bool skip = !only.isEmpty() && !QString::fromUtf8(name).startsWith(only);
    const auto commit = [&] { cold.desks.commit(); };
    const QByteArray cold_name = QByteArray(name) + ", cold", warm_name = QByteArray(name) + ", warm";
    commit();
    bench::compare_measured(cold_name.constData(), engine, floor, skip ? 1 : rounds, {"engine", "floor", 3}, [&] {
        between();
        commit();
    });
    bench::compare_measured(warm_name.constData(), engine, floor, skip ? 1 : rounds, {"engine", "floor", 3}, between);
    bench::print_cold_warm(name, cold.s, commit, engine, between);
}

// The rows the engine wrote in either state, each sought among the rows the floor reads: a
// floor that reads them all before it writes them again does the engine's work.
void expect_written_read(const char* name, const bench::written_rows (&by_engine)[2], const std::vector<QByteArray>& rows)
{
    bench::answer written, read;
    for (const bench::written_rows& w : by_engine) {
        std::vector<QByteArray> lines;
        for (const auto& c : w.changes())
            if (!c.t->by_trigger) {
                for (const auto& ch : c.changed)
                    lines.push_back(c.t->plain + ' ' + QByteArray::number(ch.id));
                if (!c.added.empty() || !c.removed.empty())
                    lines.push_back(c.t->plain + " rows added or removed");
            }
        std::sort(lines.begin(), lines.end());
        for (const QByteArray& l : lines) {
            written.line(l);
            if (std::find(rows.begin(), rows.end(), l) != rows.end())
                read.line(l);
        }
    }
    bench::expect_same(name, written, read);
    std::printf("%s: %s / %s\n", name, by_engine[0].summary().constData(), by_engine[1].summary().constData());
}

// The columns of a table a pass set on some changed row, in the table's order, but the save's
// version count.
std::vector<size_t> set_columns(const bench::written_rows::table_changes& c)
{
    std::vector<size_t> cols;
    for (size_t k = 0; k < c.t->columns.size(); ++k) {
        if (c.t->columns[k] == "_ver")
            continue;
        for (const auto& ch : c.changed)
            if (!(ch.was[k] == ch.now[k])) {
                cols.push_back(k);
                break;
            }
    }
    return cols;
}

long long stored_integer(const bench::written_rows::cell& v, const QByteArray& column)
{
    if (v.type != SQLITE_INTEGER)
        qFatal("bench_hq: %s is not stored as an integer", column.constData());
    return v.i;
}

// The rows the engine's saved run wrote, as its pass left them in its buffers: each changed
// row with the values of the columns the pass set in its table, "table recno column=value|..."
// a row, sorted as hq_floor::rows_text gives the floor's; rows added or removed named as such.
bench::answer engine_rows(const bench::written_rows& w)
{
    bench::answer a;
    for (const auto& c : w.changes()) {
        if (c.t->by_trigger)
            continue;
        if (!c.added.empty() || !c.removed.empty())
            a.line(c.t->plain + " rows added or removed");
        const std::vector<size_t> cols = set_columns(c);
        for (const auto& ch : c.changed) {
            std::vector<QByteArray> cells;
            for (size_t k : cols)
                cells.push_back(c.t->columns[k] + '=' + QByteArray::number(stored_integer(ch.now[k], c.t->columns[k])));
            std::sort(cells.begin(), cells.end());
            QByteArray l = c.t->plain + ' ' + QByteArray::number(ch.id);
            for (size_t k = 0; k < cells.size(); ++k)
                l += (k ? "|" : " ") + cells[k];
            a.line(l);
        }
    }
    return a.sorted();
}

// The values the engine's saved run left in the rows of `table` it changed, by record number,
// for a floor to take the rows it reads from.
bench::hq::hq_floor::learnt_rows learnt_values(const bench::written_rows& w, const QByteArray& table)
{
    bench::hq::hq_floor::learnt_rows l;
    l.table = table;
    for (const auto& c : w.changes()) {
        if (c.t->plain != table)
            continue;
        const std::vector<size_t> cols = set_columns(c);
        for (size_t k : cols)
            l.columns.push_back(c.t->columns[k]);
        for (const auto& ch : c.changed) {
            if (size_t(ch.id) >= l.at.size())
                l.at.resize(size_t(ch.id) + 1, -1);
            l.at[size_t(ch.id)] = int(l.values.size() / std::max<size_t>(1, cols.size()));
            for (size_t k : cols)
                l.values.push_back(stored_integer(ch.now[k], c.t->columns[k]));
        }
    }
    return l;
}

// The paths' guests as the desk changed them, by position: those of the paths the engine's
// saved run changed (-1 where it changed none).
std::vector<long long> changed_guests(const bench::written_rows& w)
{
    std::vector<long long> guests;
    for (const auto& c : w.changes()) {
        if (c.t->plain != "s_reser_p")
            continue;
        const auto col = [&](const char* name) {
            const auto it = std::find(c.t->columns.begin(), c.t->columns.end(), QByteArray(name));
            if (it == c.t->columns.end())
                qFatal("bench_hq: s_reser_p has no %s", name);
            return size_t(it - c.t->columns.begin());
        };
        const size_t position = col("position"), number = col("number");
        for (const auto& ch : c.changed) {
            const long long p = stored_integer(ch.now[position], "position");
            if (p >= 0 && size_t(p) >= guests.size())
                guests.resize(size_t(p) + 1, -1);
            if (p >= 0)
                guests[size_t(p)] = stored_integer(ch.now[number], "number");
        }
    }
    return guests;
}

// A field of the cursor's row in its stored form, as the floor's reads give it (cell_text).
QByteArray stored_text(const db::cursor& c, const QString& name)
{
    const db::field_def& f = c.def().field(c.field_index(name));
    const xbase::value v = c.get(name);
    switch (f.type) {
    case xbase::kind::number: return QByteArray::number(qint64(v.number().rescale(f.decimals).mantissa()));
    case xbase::kind::date: return QByteArray::number(v.as_date().jdn());
    case xbase::kind::logical: return v.logical() ? "1" : "0";
    default: return '\'' + v.text().toUtf8() + '\'';
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::sync_counter::install();
    framework::g() = {};
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    house_fixture h;
    h.house();
    const QString R1 = QStringLiteral("G1");
    h.reservation(R1, QStringLiteral("100"), house_fixture::guest_no(1),
                  {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("quota"), QStringLiteral("1")},
                   {QStringLiteral("reduce_q"), QStringLiteral("Y")}, {QStringLiteral("regcode"), QStringLiteral("01")},
                   {QStringLiteral("count"), decimal(10)}});
    for (int p = 1; p <= 10; ++p)
        h.path(R1, p, arrival, 14, 2 + p % 3, {{QStringLiteral("rtr1"), decimal(1)}, {QStringLiteral("rtb1"), decimal(1)},
                                              {QStringLiteral("bedsbooked"), decimal(2 + p % 3)}, {QStringLiteral("r1"), decimal(2 + p % 3)}});
    for (const char* v : {"19", "07", "05"})
        h.code(QStringLiteral("vat"), QString::fromLatin1(v), QString::fromLatin1(v) + QStringLiteral("00"));
    h.journal_head(R1, 1, {{QStringLiteral("currency"), QStringLiteral("EUR ")}});
    const char* rates[] = {"19", "07", "05"};
    for (int k = 0; k < 400; ++k)
        h.journal_line(R1, 1, QStringLiteral("A%1").arg(k % 40), arrival.add_days(k % 14), 1 + k % 3,
                       dec(QStringLiteral("%1.%2").arg(5 + k % 17).arg(k % 100, 2, 10, QChar(u'0')).toLatin1().constData()),
                       QString::fromLatin1(rates[k % 3]), dec(rates[k % 3]));

    h.open_cursors();
    engines::common::reservation_context ctx(h.session(), &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"),
                                     framework::g());
    ctx.open_tables();
    f_hq hq(ctx);
    db::session& s = h.session();
    db::cursor& head = s.at(QStringLiteral("s_reser"));
    db::cursor& paths = s.at(QStringLiteral("s_reser_p"));
    const QString hk = h.org() + h.firm() + house_fixture::ident(R1);
    head.seek(hk);
    hq.allpath(QStringLiteral("THIS.resdcreate()"));
    s.save({&head, &paths, &s.at(QStringLiteral("s_reser_d"))});
    head.seek(hk);

    // --- resdcreate + roomstatus ---------------------------------------------------------------
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8(), ident = house_fixture::ident(R1).toUtf8();
    const QString hqvar = s.inst().database_file(QStringLiteral("hqvar"));
    bench::hq::hq_floor floor(hqvar, s.inst().database_file(QStringLiteral("hqfix")), s.inst().database_file(QStringLiteral("hqshared")),
                              org, firm);
    // The engine keeps answers between calls while the files stay as they were: cold rounds
    // follow another desk's commit to each file the cases read.
    bench::other_desk desks({hqvar, s.inst().database_file(QStringLiteral("hqfix")), s.inst().database_file(QStringLiteral("hqshared"))});
    const auto compare = [&](const char* name, const std::function<void()>& engine, const std::function<void()>& between,
                             const std::function<void()>& floor) { compare_kept({desks, s}, name, engine, between, floor); };
    // The rows an engine's pass writes, learnt from its own run in each of the two states the
    // rounds alternate (`state` the round's number): the changed state stored first (`stored`,
    // put back after), the pass run and saved, what it wrote found and put back.
    bench::written_rows stored({{"hqvar", hqvar}});
    const auto learn = [&](bench::written_rows (&into)[2], const int& state, const std::function<void()>& pass,
                           const std::vector<db::cursor*>& cursors, const std::function<void()>& revert) {
        for (int k = 0; k < 2; ++k) {
            bench::written_rows& w = into[state % 2];
            stored.snapshot();
            s.save(cursors);
            stored.diff();
            w.snapshot();
            pass();
            s.save(cursors);
            w.diff();
            w.undo();
            stored.undo();
            revert();
        }
    };
    int round = 0;
    auto change_guests = [&] {
        ++round;
        for (bool ok = paths.seek(hk); ok && !paths.eof(); ok = paths.skip()) {
            const decimal n = paths.get(QStringLiteral("number")).number();
            paths.replace(QStringLiteral("number"), n + decimal(round % 2 ? 1 : -1));
        }
        head.seek(hk);
    };
    auto revert = [&] {
        for (const char* a : {"s_reser", "s_reser_p", "s_reser_d"})
            s.at(QString::fromLatin1(a)).revert_all();
        head.seek(hk);
        change_guests();
    };
    change_guests();
    bench::written_rows by_engine[2] = {bench::written_rows({{"hqvar", hqvar}}), bench::written_rows({{"hqvar", hqvar}})};
    const std::vector<db::cursor*> reser_rows{&head, &paths, &s.at(QStringLiteral("s_reser_d"))};
    learn(by_engine, round, [&] {
        head.seek(hk);
        hq.allpath(QStringLiteral("THIS.resdcreate()"));
    }, reser_rows, revert);
    // Before the rounds, in both states: the rows the floor makes are those the engine's saved
    // run wrote, and the engine writes no row the floor does not read.
    using floor_rows = std::vector<bench::hq::hq_floor::buffered_rows>;
    const std::vector<long long> guests[2] = {changed_guests(by_engine[0]), changed_guests(by_engine[1])};
    floor_rows reser_made;
    {
        std::vector<QByteArray> read;
        for (int k = 0; k < 2; ++k) {
            read.clear();
            floor.reservation_pass(ident, guests[k], reser_made, &read);
            bench::expect_same("resdcreate rows", engine_rows(by_engine[k]), bench::hq::hq_floor::rows_text(reser_made));
        }
        expect_written_read("resdcreate writes", by_engine, read);
    }
    compare(
        "resdcreate+roomstatus 10 paths x 14 nights", [&] { hq.allpath(QStringLiteral("THIS.resdcreate()")); }, revert,
        [&] { floor.reservation_pass(ident, guests[round % 2], reser_made); });
    revert();
    for (const char* a : {"s_reser", "s_reser_p", "s_reser_d"})
        s.at(QString::fromLatin1(a)).revert_all();
    head.seek(hk);

    // --- invoicetotal -----------------------------------------------------------------------------
    db::cursor& jhead = s.at(QStringLiteral("s_jhead"));
    db::cursor& journal = s.at(QStringLiteral("s_journal"));
    jhead.seek(hk + QStringLiteral("   1"));
    hq.invoicetotal(QStringLiteral("s_journal"));
    s.save({&jhead, &journal});
    jhead.seek(hk + QStringLiteral("   1"));
    db::cursor& grid = s.create_work(QStringLiteral("w_journal"), QStringLiteral("w_journal"));
    for (bool ok = journal.go_top(); ok && !journal.eof(); ok = journal.skip()) {
        grid.append();
        for (int i = 0; i < journal.field_count(); ++i)
            grid.replace(journal.def().field(i).name, journal.get(i));
        grid.replace(QStringLiteral("squantity"), journal.get(QStringLiteral("jquantity")));
        grid.replace(QStringLiteral("jrecno"), decimal(journal.recno()));
        grid.replace(QStringLiteral("sorder"), QStringLiteral("1"));
    }
    hq.invoicetotal(QStringLiteral("w_journal"));
    // For a profile of the totals alone: BENCH_HQ_INVOICE_CALLS=<n> runs each alias n times
    // (BENCH_HQ_INVOICE_ALIAS=<alias>: that one only).
    if (qEnvironmentVariableIsSet("BENCH_HQ_INVOICE_CALLS")) {
        const int calls = qEnvironmentVariableIntValue("BENCH_HQ_INVOICE_CALLS");
        const QByteArray only = qgetenv("BENCH_HQ_INVOICE_ALIAS");
        for (const char* a : {"w_journal", "s_journal"}) {
            if (!only.isEmpty() && only != a)
                continue;
            const double t = ms([&] {
                for (int i = 0; i < calls; ++i)
                    hq.invoicetotal(QString::fromLatin1(a));
            });
            std::printf("invoicetotal %s: %d calls in %.1f ms\n", a, calls, t);
        }
        return 0;
    }
    decimal grid_sum;
    auto grid_total = [&] { grid_sum = hq.invoicetotal(QStringLiteral("w_journal")); };
    auto journal_total = [&] { hq.invoicetotal(QStringLiteral("s_journal")); };
    // The totals compared first: the grid's returned total, the journal's as the head holds
    // it, and (against the fair floors) no line to write.
    const auto engine_total = [&](bool grid, bool fair) {
        bench::answer a;
        if (grid) {
            grid_total();
            a.row("total", QByteArray::fromStdString(grid_sum.rescale(2).to_string()));
        } else {
            journal_total();
            a.row("total", QByteArray::fromStdString(jhead.get(QStringLiteral("amount")).number().rescale(2).to_string()));
        }
        if (fair)
            a.row("lines to write", journal.has_pending() ? 1 : 0);
        return a;
    };
    for (const bool fair : {false, true})
        for (const bool grid : {true, false})
            bench::expect_same("invoicetotal", engine_total(grid, fair), floor.invoice_total(ident, fair, grid));
    compare("invoicetotal w_journal 400 lines 3 rates", grid_total, [] {}, [&] { floor.invoice_total(ident, false, true); });
    compare("invoicetotal s_journal 400 lines 3 rates", journal_total, [] {}, [&] { floor.invoice_total(ident, false, false); });
    // Each fair floor in rounds of its own: a third statement in the same rounds would
    // change what the caches hold for the engine's call.
    compare("invoicetotal w_journal 400 lines 3 rates, fair floor", grid_total, [] {}, [&] { floor.invoice_total(ident, true, true); });
    compare("invoicetotal s_journal 400 lines 3 rates, fair floor", journal_total, [] {}, [&] { floor.invoice_total(ident, true, false); });

    // --- board rows, meal plan and meal-bound events -------------------------------------------------
    const QString G2 = QStringLiteral("G2");
    const QString board_kinds = QStringLiteral(" 2 2 2LODBRKSNKLUNTEADINV1 V2 V3 V4 V5 V6 W1 W2 W3 W4 W5 W6 ");
    h.code(QStringLiteral("boardtype"), QStringLiteral("HP"), xbase::padr(board_kinds, 120));
    h.reservation(G2, QStringLiteral("200"), house_fixture::guest_no(2),
                  {{QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("boardstore"), QStringLiteral("Y")},
                   {QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("count"), decimal(20)}});
    for (int p = 1; p <= 20; ++p)
        h.path(G2, p, arrival, 30, 4 + p % 5, {{QStringLiteral("boardtype"), QStringLiteral("HP")},
                                             {QStringLiteral("board1"), decimal(1)}, {QStringLiteral("board2"), decimal(1)}});
    h.insert(QStringLiteral("s_attract"), {{QStringLiteral("attract"), QStringLiteral("SHOW")}, {QStringLiteral("boardslot"), QStringLiteral("6")}});
    db::cursor& bo = s.at(QStringLiteral("s_reser_bo"));
    db::cursor& events = s.at(QStringLiteral("s_attrevent"));
    const QString gk = h.org() + h.firm() + house_fixture::ident(G2);
    const QByteArray ident2 = house_fixture::ident(G2).toUtf8();
    auto pending_rows = [&] {
        long long n = 0;
        for (db::cursor* c : s.cursors())
            if (!c->is_work() && c->has_pending())
                for (long long r : c->pending_rows()) {
                    c->go_record(r);
                    n += c->state() != db::row_state::stored;
                }
        return n;
    };
    auto board_pass = [&] { hq.allpath(QStringLiteral("THIS.boardrecords()"), QStringLiteral("THIS.boardcreate('G')")); };
    paths.set_order(QStringLiteral("lkey"));
    head.seek(gk);
    board_pass();
    hq.allpath(QStringLiteral("THIS.attrboard()"));
    s.save({&bo, &events, &paths, &head});
    head.seek(gk);
    int board_round = 0;
    auto change_group = [&] {
        ++board_round;
        for (bool ok = paths.seek(gk); ok && !paths.eof() && paths.key_value().text().startsWith(gk); ok = paths.skip())
            paths.replace(QStringLiteral("number"), paths.get(QStringLiteral("number")).number() + decimal(board_round % 2 ? 1 : -1));
        head.seek(gk);
    };
    auto revert_group = [&] {
        for (db::cursor* c : {&head, &paths, &bo, &events})
            c->revert_all();
        head.seek(gk);
        change_group();
    };
    change_group();
    const std::vector<db::cursor*> group_rows{&bo, &events, &paths, &head};
    // The floor: the paths and their board rows read, and the rows the pass leaves in its
    // buffers made in memory (their values learnt from the engine's saved runs in both states).
    bench::written_rows by_board[2] = {bench::written_rows({{"hqvar", hqvar}}), bench::written_rows({{"hqvar", hqvar}})};
    learn(by_board, board_round, [&] {
        head.seek(gk);
        board_pass();
    }, group_rows, revert_group);
    const bench::hq::hq_floor::learnt_rows board_values[2] = {learnt_values(by_board[0], "s_reser_bo"),
                                                              learnt_values(by_board[1], "s_reser_bo")};
    // The floor's rows in both states against the engine's, and the rows it read against
    // those the engine wrote.
    const auto same_board_rows = [&](const QByteArray& name, bool with_events, const bench::hq::hq_floor::learnt_rows (&values)[2],
                                     bench::hq::hq_floor::buffered_rows& made, const bench::written_rows (&by)[2]) {
        std::vector<QByteArray> read;
        for (int k = 0; k < 2; ++k) {
            read.clear();
            floor.board_pass(ident2, with_events, values[k], made, &read);
            bench::expect_same((name + " rows").constData(), engine_rows(by[k]), bench::hq::hq_floor::rows_text({made}));
        }
        expect_written_read((name + " writes").constData(), by, read);
    };
    bench::hq::hq_floor::buffered_rows board_made;
    same_board_rows("boardrecords+boardcreate", false, board_values, board_made, by_board);
    compare("boardrecords+boardcreate 20 paths x 30 nights", board_pass, revert_group,
            [&] { floor.board_pass(ident2, false, board_values[board_round % 2], board_made); });
    revert_group();
    for (db::cursor* c : group_rows)
        c->revert_all();
    head.seek(gk);
    board_pass();
    std::printf("  rows an unchanged second run writes: %lld\n", pending_rows());

    change_group();
    board_pass();
    auto events_change = [&] {
        for (db::cursor* c : group_rows)
            c->revert_all();
        head.seek(gk);
        change_group();
        board_pass();
        head.seek(gk);
    };
    head.seek(gk);
    // The floor: the attraction bound to the dinners, the paths' dinners and their events
    // read, and the events the pass leaves in its buffers made in memory (learnt as above).
    bench::written_rows by_events[2] = {bench::written_rows({{"hqvar", hqvar}}), bench::written_rows({{"hqvar", hqvar}})};
    learn(by_events, board_round, [&] {
        head.seek(gk);
        hq.allpath(QStringLiteral("THIS.attrboard()"));
    }, group_rows, events_change);
    const bench::hq::hq_floor::learnt_rows event_values[2] = {learnt_values(by_events[0], "s_attrevent"),
                                                              learnt_values(by_events[1], "s_attrevent")};
    bench::hq::hq_floor::buffered_rows events_made;
    same_board_rows("attrboard", true, event_values, events_made, by_events);
    compare(
        "attrboard 20 paths x 30 nights", [&] { hq.allpath(QStringLiteral("THIS.attrboard()")); }, events_change,
        [&] { floor.board_pass(ident2, true, event_values[board_round % 2], events_made); });
    hq.allpath(QStringLiteral("THIS.attrboard()"));
    s.save(group_rows);
    head.seek(gk);
    board_pass();
    hq.allpath(QStringLiteral("THIS.attrboard()"));
    std::printf("  rows an unchanged second run writes: %lld\n", pending_rows());

    // --- prepayments and term dates ------------------------------------------------------------------
    db::cursor& house = s.at(QStringLiteral("s_firm"));
    for (const auto& [f, v] : fixtures::row{{QStringLiteral("nelvpos_st"), QStringLiteral("0")}, {QStringLiteral("term_st"), QStringLiteral("Y")},
                                            {QStringLiteral("tpinad1d"), decimal(30)}, {QStringLiteral("termpinad1"), decimal(30)},
                                            {QStringLiteral("tpinad2d"), decimal(10)}, {QStringLiteral("termpinad2"), decimal(70)},
                                            {QStringLiteral("termd"), QStringLiteral("14")}, {QStringLiteral("expired"), decimal(20)},
                                            {QStringLiteral("canceld1"), decimal(30)}, {QStringLiteral("cancelp1"), decimal(20)}})
        house.replace(f, v);
    head.seek(hk);
    for (const auto& [f, v] : fixtures::row{{QStringLiteral("st_pinad1"), QStringLiteral("Y")}, {QStringLiteral("st_pinad2"), QStringLiteral("Y")},
                                            {QStringLiteral("st_credit"), QStringLiteral("Y")}, {QStringLiteral("st_expire"), QStringLiteral("Y")},
                                            {QStringLiteral("st_cancel"), QStringLiteral("Y")}, {QStringLiteral("inquiry"), arrival.add_days(-60)}})
        head.replace(f, v);
    auto terms_pass = [&] {
        head.seek(hk);
        hq.allpath(QStringLiteral("THIS.pinad()"));
        hq.term_dates();
    };
    terms_pass();
    db::cursor& reminders = s.at(QStringLiteral("s_dates"));
    s.save({&head, &reminders, &paths, &house});
    const QByteArray guest1 = house_fixture::guest_no(1).toUtf8();
    const QByteArray regcode = head.text(QStringLiteral("regcode")).trimmed().toUtf8();
    // The terms the engine holds after its pass, as stored, against those the floor reads.
    {
        terms_pass();
        bench::answer held;
        for (const char* f : {"pinad1", "pinad1d", "pinad2", "pinad2d", "creditdue", "expire", "canceld", "canceld1", "cancelp1", "guarantee"})
            held.row(f, stored_text(head, QString::fromLatin1(f)));
        bench::expect_same("pinad+terms", held, floor.terms(ident, guest1, regcode, bench::hq::hq_floor::term_reads::per_call));
    }
    // The engine's two calls each read under one read transaction and see what other desks
    // committed before them: the raw plan of the same promise reads hqvar once a call.
    using reads = bench::hq::hq_floor::term_reads;
    compare("pinad+terms 10 paths", terms_pass, [] {}, [&] { floor.terms(ident, guest1, regcode, reads::per_call); });
    // The least work: the seven reads, the five of hqvar in one read transaction.
    compare("pinad+terms 10 paths, hqvar read once", terms_pass, [] {}, [&] { floor.terms(ident, guest1, regcode, reads::one_transaction); });
    // The same reads each in a statement of its own (a lock of its file each).
    compare("pinad+terms 10 paths, reads each on its own", terms_pass, [] {}, [&] { floor.terms(ident, guest1, regcode, reads::one_by_one); });
    {
        bench::statement_counter count(s);
        terms_pass();
        std::printf("  pinad+terms statements a pass: %lld\n", count.n);
    }
    std::printf("  rows an unchanged second run writes: %lld\n", pending_rows());
    return 0;
}
