// bench_roommove: a room move end to end, as the room plan and the move tool run it: a hidden
// reservation form worked on hidden as the pool's are (its grids wait until it shows),
// positioned on the reservation and path, page 7 refreshed, the grid's
// move_room (fill, edit, release group by group, 12 guest beds and 4 fill-up beds booked in
// the new room, writetable after each, bed numbers, save). The floor is the raw reads and
// writes of the same move through the sqlite3 C API (move_floor.cpp): the head, the path, its
// room bookings and day rows, the new room and its bookings with their paths' stays (what the
// room check reads), in one read transaction, then the rows the move stored (every table of the files compared
// before and after it, outside the times) written by bare UPDATEs and INSERTs in one
// transaction; before the floor, untimed, the files are put back to the rows before the move.
// Before the rounds, the reservation tables after the move and after the floor's writes are
// read back and compared.
// Rounds interleave the two, each moving the booking to the other room (a round whose floor
// goes first runs the move once untimed to tell its rows); the median of the per-round
// ratios. Beside it, the floor of the earlier rounds: one fill of the grid and one save of the
// same rows through the form's bar.
//
// The house: 60 rooms of 16 beds, 232 other reservations of 7 nights holding 4 beds each.
//
// The optimiser: a room plan on a house of 250 rooms of 8 beds (2,000 beds) over a 31-day
// window from a Monday, with 200 group reservations of 4 to 16 persons, each staying 1 to 4
// nights inside one calendar week and split over two rooms. The tool is the dialog's run in
// calendar weeks (mode 2), rule "nights": candidates, locks, take apart, rebuild, the score
// before and after with its plan refills. The run leaves its rows in the session's buffers,
// unsaved. The floor, raw (optimiser_floor.cpp): the window's day rows, the heads, paths and
// room bookings of the reservations in it and the rooms, read as many times as the run filled the plan (at least
// once), in one read transaction each, then the rows the run changed written by bare UPDATEs
// and INSERTs in one transaction that is rolled back (the rows are found once, untimed, by
// saving a run's buffers and comparing the files, which are then put back; before the rounds
// the floor's writes are kept once and the reservation tables compared with those the run's
// saved rows left). Beside it, the
// earlier floor: the engine's calls the run made replayed (keep and take apart, rebuild, room
// status) with the plan's refills. Each round's changes are reverted outside the timing. The
// run against its raw floor goes cold (another desk's commit to the reservations' file before
// each round: nothing else commits between rounds) and warm.
//
// The score: m_optimize::score over 2,000 bed rows of 31 days against a plain loop over
// the same cells' texts and colours (score_floor.cpp), the figures compared first.
//
// HQ_BENCH_PART=move or =optimiser runs that part alone (for a profiler); HQ_BENCH_MOVES=n only
// moves the booking n times and prints the processor time and the statements of a move
// (HQ_BENCH_STATEMENTS shows them; HQ_BENCH_COLD: another desk's commit before each move).
//
// Output:  <case>: tool <ms> ms, floor <ms> ms, ratio <r> (the move with each side's processor time
// and syncs beside)
#include <cstdio>
#include <map>
#include <vector>

#include <QApplication>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_statements.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "move_floor.h"
#include "optimiser_floor.h"
#include "score_floor.h"
#include "engines/availability/room_booking_check.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/m_optimize.h"
#include "plan/plan_forms.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"

using fixtures::house_fixture;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

QString room_name(int i) { return QString::number(100 + i); }

void build(house_fixture& h, xbase::date arrival)
{
    h.house({{s("showf_r"), decimal(30)}});
    for (int i = 1; i <= 60; ++i)
        h.room(room_name(i), 16, 1);
    QString type01(60, u' ');
    type01[1] = u'Y';
    h.code(s("regcode"), s("01"), type01);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest")}});
    auto stay = [&](const QString& id, int number, int fill, const QString& room, const QString& info) {
        h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                      {{s("match1"), id}, {s("number"), decimal(number)}, {s("regcode"), s("01")}, {s("store"), s("Y")},
                       {s("quota"), s("1")}, {s("reduce_q"), s("Y")}});
        h.path(id, 1, arrival, 7, number,
               {{s("beds"), decimal(number + fill)}, {s("b1"), decimal(0)}, {s("n1"), decimal(0)},
                {s("bedsbooked"), decimal(number + fill)}, {s("bfill"), decimal(fill)}, {s("st_hqbed"), s("2")}});
        house_fixture::stay st;
        st.ident = id;
        st.beds = decimal(number + fill);
        st.number = number;
        h.days(st, arrival, 7);
        h.booking(id, 1, room, {{s("beds"), decimal(number)}, {s("bfill"), decimal(fill)}, {s("info"), info}});
    };
    // The moved booking fills rooms 101 and 102 in turn; the others hold 4 beds in rooms 103..160.
    stay(s("M1"), 12, 4, room_name(1), s("123456789/10/11/12/13/14/15/16"));
    for (int i = 0; i < 232; ++i)
        stay(QStringLiteral("O%1").arg(i), 4, 0, room_name(3 + i % 58), QString());
}

const xbase::date opt_first = xbase::date::from_ymd(2030, 6, 3);  // a Monday

struct opt_group {
    QString ident;
    int week = 0, day = 0, nights = 0, persons = 0;
};

std::vector<opt_group> build_groups(house_fixture& h)
{
    h.house({{s("showf_r"), decimal(30)}});
    for (int i = 0; i < 250; ++i)
        h.room(QString::number(1000 + i), 8, 1);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest")}});
    std::vector<opt_group> groups;
    for (int i = 0; i < 200; ++i) {
        opt_group g;
        g.ident = QStringLiteral("G%1").arg(i);
        g.week = i % 4;
        const int j = i / 4;  // 50 groups a week, two rooms each
        g.day = j % 3;        // Monday to Wednesday
        g.nights = 1 + (j * 7) % 4;
        g.persons = 4 + (j * 5) % 13;
        const xbase::date from = opt_first.add_days(7 * g.week + g.day);
        h.reservation(g.ident, g.ident.mid(1), house_fixture::guest_no(1),
                      {{s("regcode"), s("21")}, {s("store"), s("Y")}, {s("quota"), s("1")}, {s("reduce_q"), s("Y")},
                       {s("nights"), decimal(g.nights)}, {s("number"), decimal(g.persons)}, {s("st_hqbed"), s("2")},
                       {s("st_hqrtype"), s("2")}});
        h.path(g.ident, 1, from, g.nights, g.persons,
               {{s("bedsbooked"), decimal(g.persons)}, {s("r1"), decimal(g.persons)}, {s("st_hqbed"), s("2")},
                {s("rtb1"), decimal(2)}});
        house_fixture::stay st;
        st.ident = g.ident;
        st.beds = decimal(g.persons);
        st.number = g.persons;
        st.regcode = s("21");
        h.days(st, from, g.nights);
        const int a = g.persons / 2;
        h.booking(g.ident, 1, QString::number(1000 + 2 * j), {{s("beds"), decimal(a)}, {s("b1"), decimal(a)}});
        h.booking(g.ident, 1, QString::number(1001 + 2 * j),
                  {{s("beds"), decimal(g.persons - a)}, {s("b1"), decimal(g.persons - a)}});
        groups.push_back(g);
    }
    return groups;
}

void bench_optimiser()
{
    house_fixture h;
    build_groups(h);
    framework::g().user.g_aoptim = true;
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    plan::register_forms();
    plan::a_calendar host;
    host.start();
    host.set_first_day(opt_first);
    host.set_nights(31);
    auto* grid = dynamic_cast<plan::a_calendar06*>(host.active_grid());
    if (!grid) {
        std::fprintf(stderr, "no bed plan\n");
        std::exit(1);
    }
    plan::m_optimize dlg(host.first_day(), host.last_day(), host);
    dlg.findChild<nelvcombobox*>(s("i_weekly"))->setCurrentText(s("2"));
    dlg.findChild<nelvcombobox*>(s("i_rule"))->setCurrentText(s("1"));
    db::session& ses = host.session();

    // The floor replays the engine's calls the run made (recorded by the dialog), on the
    // same engine and cursors: the run without its search for candidates, its locks and
    // its progress.
    f_roomres& rr = dlg.engine();
    db::cursor& heads = ses.at(s("s_reser"));
    db::cursor& paths = ses.at(s("s_reser_p"));
    std::vector<plan::m_optimize::engine_call> calls;
    const auto revert = [&] {
        for (const char* a : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d", "s_reser_bo"})
            if (db::cursor* c = ses.find(s(a)))
                c->revert_all();
        ses.unlock_all();
        host.recordstoupdate.clear();
    };
    int refills = 0;
    auto tool = [&] {
        const int before = grid->fills();
        dlg.cmdstart_click();
        refills = grid->fills() - before;
        if (!dlg.failed_heads.empty()) {
            std::fprintf(stderr, "optimiser: %zu rebuilds failed\n", dlg.failed_heads.size());
            std::exit(1);
        }
    };
    auto floor = [&] {
        using call = plan::m_optimize::engine_call;
        std::map<std::pair<long long, long long>, f_roomres::auto_kept> kept;
        for (const call& c : calls) {
            heads.go_record(c.head);
            if (c.what == call::status) {
                rr.roomstatus();
                continue;
            }
            paths.go_record(c.path);
            if (c.what == call::take_apart) {
                kept[{c.head, c.path}] = rr.auto_keep();
                rr.cmd_del(c.flag);
            } else {
                rr.auto_rebuild(kept[{c.head, c.path}], c.flag);
            }
        }
        for (int i = 0; i < refills; ++i)
            host.refreshdata();
    };
    // The raw floor: the rows the run changed, found by saving one run's buffers.
    bench::written_rows files({{"hqvar", h.installation()->database_file(s("hqvar"))},
                               {"hqshared", h.installation()->database_file(s("hqshared"))}});
    // The reservation tables as stored, every row but its record number.
    const auto stored_rows = [&] {
        bench::raw_db db(h.installation()->database_file(s("hqvar")));
        bench::answer a;
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d", "s_reser_bo"})
            a.append(bench::table_rows(db, t));
        return a;
    };
    files.snapshot();
    tool();
    {
        std::vector<db::cursor*> changed;
        for (const char* a : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d", "s_reser_bo"})
            if (db::cursor* c = ses.find(s(a)))
                changed.push_back(c);
        ses.save(changed, true);
    }
    const bench::answer by_run = stored_rows();
    files.diff();
    files.undo();
    revert();
    host.refreshdata();
    std::printf("optimiser run changes %lld rows: %s\n", files.rows(), files.summary().constData());
    bench::roommove::optimiser_floor raw(h.installation()->database_file(s("hqvar")), opt_first.jdn(),
                                         opt_first.add_days(30).jdn());
    // The floor's writes kept once: the tables as the run's saved rows left them.
    raw.run(refills, files, true);
    bench::expect_same("optimiser mode 2", by_run, stored_rows());
    files.undo();
    host.refreshdata();
    const auto raw_floor = [&] { raw.run(refills, files); };
    calls = dlg.last_calls;
    floor();
    revert();
    raw_floor();
    // The plan keeps the reservations its fills read while their file stands, and the run's
    // rows stay in the buffers, rolled back on the floor's side: nothing is committed between
    // rounds. Cold, another desk's commit to the reservations' file before each round; warm,
    // the same run on unchanged data. The statements of the run beside.
    bench::other_desk desk(h.installation()->database_file(s("hqvar")));
    std::vector<double> t, fl, ratio, t2, fl2, ratio2;
    for (const bool cold : {true, false}) {
        t.clear(), fl.clear(), ratio.clear();
        std::vector<double> statements;
        const auto counted_tool = [&] {
            bench::statement_counter count(ses);
            tool();
            statements.push_back(double(count.n));
        };
        for (int round = 0; round < 7; ++round) {
            if (cold)
                desk.commit();
            double a = 0, b = 0;
            if (round % 2) {
                b = bench::ms(raw_floor);
                a = bench::ms(counted_tool);
                revert();
            } else {
                a = bench::ms(counted_tool);
                revert();
                b = bench::ms(raw_floor);
            }
            t.push_back(a);
            fl.push_back(b);
            ratio.push_back(b > 0 ? a / b : 0);
        }
        std::printf("optimiser mode 2, 200 groups, 2,000 beds, 31 days (%d plan refills), %s: tool %.2f ms, floor %.2f ms, ratio %.2f "
                    "(%.0f statements a run)\n",
                    refills, cold ? "cold" : "warm", bench::median(t), bench::median(fl), bench::median(ratio), bench::median(statements));
        std::fflush(stdout);
    }
    for (int round = 0; round < 7; ++round) {
        double a = 0, b = 0;
        if (round % 2) {
            b = bench::ms(floor);
            revert();
            a = bench::ms(tool);
            revert();
        } else {
            a = bench::ms(tool);
            revert();
            b = bench::ms(floor);
            revert();
        }
        t2.push_back(a);
        fl2.push_back(b);
        ratio2.push_back(b > 0 ? a / b : 0);
    }
    std::printf("optimiser mode 2 against the engine's calls replayed: tool %.2f ms, engine calls %.2f ms, ratio %.2f\n",
                bench::median(t2), bench::median(fl2), bench::median(ratio2));
    if (raw.seen() == 0)
        std::exit(1);

    // The score alone: 2,000 bed rows of 31 days.
    std::vector<engines::availability::room_matrix::row> rows(2000);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t d = 0; d < 31; ++d)
            if ((r * 7 + d * 3) % 5 == 0 || (r + d) % 11 == 0) {
                rows[r].days[d].day = s("G");
                rows[r].days[d].bgcolor = (r + d) % 13 == 0 ? plan::m_optimize::fill_colour : 1000;
            }
    std::vector<const engines::availability::room_matrix::row*> view;
    for (const auto& r : rows)
        view.push_back(&r);
    // The floor's cells: each bed row's texts and colours, as a plain program would hold them.
    std::vector<bench::roommove::bed_row> cells(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t d = 0; d < 31; ++d)
            cells[r][d] = {rows[r].days[d].day, rows[r].days[d].bgcolor};
    std::vector<const bench::roommove::bed_row*> cell_view;
    for (const auto& r : cells)
        cell_view.push_back(&r);
    const plan::m_optimize::figures by_code = plan::m_optimize::score(view, 31);
    bench::expect_same("score", bench::roommove::score_answer(by_code.occupied, by_code.fill, by_code.runs,
                                                              QByteArray::fromStdString(by_code.score.rescale(3).to_string())),
                       bench::roommove::score_answer(bench::roommove::score(cell_view, 31, plan::m_optimize::fill_colour)));
    volatile long long sink = 0;
    auto est = [&] {
        for (int k = 0; k < 20; ++k)
            sink = sink + plan::m_optimize::score(view, 31).occupied;
    };
    auto plain = [&] {
        for (int k = 0; k < 20; ++k) {
            const bench::roommove::score_figures f = bench::roommove::score(cell_view, 31, plan::m_optimize::fill_colour);
            sink = sink + f.occupied + f.fill + f.sum / 1000;
        }
    };
    est();
    plain();
    std::vector<double> e, p, er;
    for (int round = 0; round < 31; ++round) {
        const double a = bench::ms(est) / 20;
        const double b = bench::ms(plain) / 20;
        e.push_back(a);
        p.push_back(b);
        er.push_back(b > 0 ? a / b : 0);
    }
    std::printf("estimate 2,000 x 31 cells: tool %.3f ms, floor %.3f ms, ratio %.2f\n", bench::median(e), bench::median(p),
                bench::median(er));
    framework::g().user.g_aoptim = false;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const xbase::date arrival = xbase::date::from_ymd(2030, 6, 10);
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    framework::g().user.g_user = s("ANNA      ");
    framework::g().inst.g_org = s("001");
    framework::g().inst.g_firm = s("001");
    framework::set_session_rules(engines::reservation::session_rules());
    forms::messages::set_responder([](const forms::question&) { return 1; });
    const QByteArray part = qgetenv("HQ_BENCH_PART");
    if (part == "optimiser") {
        bench_optimiser();
        nelvform::set_installation({});
        return 0;
    }
    house_fixture h;
    build(h, arrival);
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    reservation::register_forms();

    const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001"))};
    std::unique_ptr<reservation::s_reser> f(
        dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args)));
    // The move tool works on a hidden form of the reservation pool, whose grids wait until
    // it shows: so does this one.
    forms::set_worked_hidden(*f, true);
    db::cursor& k = f->session().at(s("s_reser1"));
    k.seek(s("001001") + house_fixture::ident(s("M1")), db::seek_mode::exact);
    const int record = int(k.recno());
    desk_api::reser_operations* ops = f.get();

    // Where the booking is now.
    QString at = room_name(1);
    auto other = [&] { return at == room_name(1) ? room_name(2) : room_name(1); };
    auto tool = [&] {
        desk_api::move_request r;
        r.record = record;
        r.position = 1;
        r.oldroom = at;
        r.newroom = other();
        const desk_api::move_outcome o = ops->move_room(r);
        if (!o.saved()) {
            std::fprintf(stderr, "move not saved: %s\n", qPrintable(o.reason));
            std::exit(1);
        }
        at = r.newroom;
    };
    auto floor = [&] {
        f->recno(record);
        f->path(1);
        reservation::rooms_page* page = forms::find_page<reservation::rooms_page>(*f);
        page->i_roomgrid->fillgrid();
        f->btns->cmdedit_click();
        db::cursor& hq = f->session().at(s("s_reser_hq"));
        hq.set_order(s("lkey"));
        hq.seek(s("001001") + house_fixture::ident(s("M1")) + s("  1") + xbase::padr(at, 9), db::seek_mode::exact);
        hq.replace(s("room"), xbase::padr(other(), 9));
        f->session().select(s("s_reser"));
        {
            engines::availability::room_booking_check::capacity_override waive(f->session());
            f->set_noroomcheck(true);
            f->btns->cmdadd_click();
            f->set_noroomcheck(false);
        }
        if (f->btns->editmode()) {
            std::fprintf(stderr, "floor save refused: %s\n", qPrintable(f->btns->last_findings()));
            std::exit(1);
        }
        at = other();
    };
    // warm-up: page 7 made, both paths once
    tool();
    floor();
    if (const int moves = qEnvironmentVariableIntValue("HQ_BENCH_MOVES")) {
        // for a profiler: the move alone, n times, with its processor time
        // with HQ_BENCH_COLD each after another desk's commit (outside the time), as in the rounds,
        // where the floor's writes before the move leave the files changed
        bench::other_desk desk(h.installation()->database_file(s("hqvar")));
        const bool cold = qEnvironmentVariableIsSet("HQ_BENCH_COLD");
        double cpu = 0;
        long long statements = 0;
        for (int i = 0; i < moves; ++i) {
            if (cold)
                desk.commit();
            bench::statement_counter count(f->session());  // shown with HQ_BENCH_STATEMENTS
            const double c0 = bench::cpu_ms();
            tool();
            cpu += bench::cpu_ms() - c0;
            statements += count.n;
        }
        std::printf("%d moves: %.3f ms of processor time a move, %lld statements a move\n", moves, cpu / moves,
                    statements / moves);
        nelvform::set_installation({});
        return 0;
    }

    // The raw floor: the move's reads, then the rows it stored written again.
    bench::written_rows files({{"hqvar", h.installation()->database_file(s("hqvar"))},
                               {"hqshared", h.installation()->database_file(s("hqshared"))}});
    bench::roommove::move_floor raw(h.installation()->database_file(s("hqvar")),
                                    house_fixture::ident(s("M1")).toUtf8());
    const auto raw_floor = [&](const QString& to) { raw.run(xbase::padr(to, 9).toUtf8(), files); };
    {
        // the same answer: the reservation tables as the move leaves them, read back after
        // the move and after the floor's writes of the same rows (record numbers aside)
        const auto tables = [&] {
            bench::answer a;
            for (const char* table : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"})
                a.append(bench::table_rows(raw.db(), table));
            return a;
        };
        const QString to = other(), from = at;
        files.snapshot();
        tool();
        files.diff();
        const bench::answer by_code = tables();
        files.undo();
        at = from;
        raw_floor(to);
        bench::expect_same("move 12 + 4 beds", by_code, tables());
        files.undo();
    }
    std::vector<double> t, fl, ratio, ta_cpu, tb_cpu, ta_syncs, tb_syncs;
    QByteArray written;
    long long written_rows = 0;
    // Each side's time with its processor time and syncs beside.
    const auto measured = [&](const std::function<void()>& work, std::vector<double>& cpu, std::vector<double>& syncs) {
        const long long s0 = bench::sync_counter::count();
        const double c0 = bench::cpu_ms();
        const double ms = bench::ms(work);
        cpu.push_back(bench::cpu_ms() - c0);
        syncs.push_back(double(bench::sync_counter::count() - s0));
        return ms;
    };
    for (int round = 0; round < 15; ++round) {
        const QString to = other();
        files.snapshot();
        double a = 0, b = 0;
        if (round % 2) {
            tool();   // tells the rows, untimed
            files.diff();
            files.undo();
            at = room_name(1) == to ? room_name(2) : room_name(1);
            b = measured([&] { raw_floor(to); }, tb_cpu, tb_syncs);
            files.undo();
            a = measured(tool, ta_cpu, ta_syncs);
        } else {
            a = measured(tool, ta_cpu, ta_syncs);
            files.diff();
            files.undo();
            b = measured([&] { raw_floor(to); }, tb_cpu, tb_syncs);
        }
        at = to;
        written = files.summary();
        written_rows = files.rows();
        t.push_back(a);
        fl.push_back(b);
        ratio.push_back(b > 0 ? a / b : 0);
    }
    std::printf("a move writes %lld rows: %s\n", written_rows, written.constData());
    std::printf("move_room 12 beds + 4 fill-up beds, saved (60 rooms, 233 reservations): tool %.2f ms (cpu %.2f ms, %.0f syncs), "
                "floor %.2f ms (cpu %.2f ms, %.0f syncs), ratio %.2f\n",
                bench::median(t), bench::median(ta_cpu), bench::median(ta_syncs), bench::median(fl), bench::median(tb_cpu),
                bench::median(tb_syncs), bench::median(ratio));
    std::fflush(stdout);
    std::vector<double> t2, fl2, ratio2;
    for (int round = 0; round < 15; ++round) {
        double a = 0, b = 0;
        if (round % 2) {
            b = bench::ms(floor);
            a = bench::ms(tool);
        } else {
            a = bench::ms(tool);
            b = bench::ms(floor);
        }
        t2.push_back(a);
        fl2.push_back(b);
        ratio2.push_back(b > 0 ? a / b : 0);
    }
    std::printf("move_room against a grid fill and a save through the bar: tool %.2f ms, fill and save %.2f ms, ratio %.2f\n",
                bench::median(t2), bench::median(fl2), bench::median(ratio2));
    if (raw.seen() == 0)
        return 1;
    f.reset();
    nelvform::set_installation({});
    if (part == "move")
        return 0;
    bench_optimiser();
    nelvform::set_installation({});
    return 0;
}
