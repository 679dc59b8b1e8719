// bench_reser_quick: the quick reservation's "create and save" against the bare writes of the
// rows it stores.
//
// A hostel of 60 rooms of 6 beds with 1,000 guests and 1,200 reservations of three nights
// (3,600 day rows). Each round books two guests of a known guest for three nights in a room
// of the plan through the quick reservation, on free nights of its own:
//
//   quick create and save   the dialog's create_reser(true): a hidden form of the pool, its
//                           add, the stay, customer and rooms pages filled through their
//                           controls, the grid's booking of the beds and the form's save.
//   floor                   the reads that decide the save (quick_reads_floor.cpp: the house,
//                           the counters it raises, the room with its bookings' dates, the
//                           nights' totals, the guest and the code, on one connection with the
//                           other two files attached, in one read transaction; the house row
//                           and the code kept while their files stand, as the form keeps
//                           them), then the rows that save stored (every table of the three files compared
//                           before and after it, outside the times: the head, path, day and
//                           board rows, the room booking, the stay history, the counters)
//                           written again by bare INSERTs and UPDATEs in one transaction over
//                           the files, through the sqlite3 C API; before that, untimed, the
//                           files are put back to the rows before the save. The per-night
//                           totals follow the day rows through their triggers on both sides.
//                           In the rounds where the floor goes first, the quick reservation
//                           runs once untimed to tell its rows, the files are put back, the
//                           floor writes them, the files are put back again and the timed
//                           quick reservation runs on the same nights.
//   quick create and save fair
//                           the same quick time against the fair floor (quick_fair_floor.cpp):
//                           the floor's reads and writes, and the read of the guest's other
//                           reservations under its match code arriving on the same day, which
//                           the save's checks make for their warning; timed beside the floor
//                           in each round (the one first that went second two rounds
//                           before), the files put back between.
//
// Before the rounds, the rows each floor leaves (every table the quick reservation wrote, and
// the per-night totals) are read back and compared with the quick reservation's.
//
// And, as before, against the same reservation typed into the form (a work the quick
// reservation stands for, not a floor):
//
//   against the form        the same reservation typed into a hidden form of the pool: its
//                           add, the same controls of the stay and customer pages, the rooms
//                           page shown, the beds booked in the grid and the form's save. The
//                           quick reservation is that work done for the desk; what it may cost
//                           above it is its own (the dialog's checks, its row carried over).
//   against the save alone  the same quick time against the floor's save button only (the
//                           figure of the earlier rounds: the add and the pages' rules, which
//                           the quick reservation cannot leave out, count as its overhead).
//
// Interleaved rounds, the one first that went second before; medians of the times and of
// the per-round ratios; the processor time and the syncs of each side beside.
// Output: <case> (<sizes>): quick <ms> ms, floor <ms> ms, ratio <r>. HQ_BENCH_ROUNDS=n sets the
// rounds; HQ_BENCH_MOVES=n runs n quick reservations alone and prints their processor time.
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>

#include "bench_row_diff.h"
#include "bench_statements.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "quick_fair_floor.h"
#include "quick_reads_floor.h"
#include "desk_api/reser_pool.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "reservation/form/customer_page.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/stay_page.h"
#include "reservation/quick/m_quickres.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"

using fixtures::house_fixture;
using fixtures::ymd;

namespace {

const xbase::date first_night = ymd(2030, 1, 1);
const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 15;

void input(QWidget* root, const char* name, const xbase::value& v)
{
    forms::form_control* c = root ? forms::find_control(root, QString::fromLatin1(name)) : nullptr;
    if (!c || !forms::input(*c, v))
        qFatal("no input %s", name);
}

// The form the last quick reservation was saved on.
reservation::s_reser* last_quick_form = nullptr;

// The quick reservation from room `room` on `arrival`, created and saved; its time (and its
// processor time in `cpu`).
double quick(const QString& room, const xbase::date& arrival, double* cpu = nullptr)
{
    const xbase::value args[] = {xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001")),
                                 xbase::value(room),                  xbase::value(xbase::decimal(6)),
                                 xbase::value(QStringLiteral("++")),  xbase::value(QStringLiteral("1")),
                                 xbase::value(arrival),               xbase::value(arrival.add_days(5)),
                                 xbase::value(xbase::decimal(0)),     xbase::value(xbase::decimal(3))};
    std::unique_ptr<reservation::m_quickres> q(
        dynamic_cast<reservation::m_quickres*>(forms::form_registry::make(QStringLiteral("m_quickres"), args)));
    input(q.get(), "i_regcode", xbase::value(QStringLiteral("01")));
    input(q.get(), "i_guest", xbase::value(house_fixture::guest_no(7)));
    input(q.get(), "i_number", xbase::value(xbase::decimal(2)));
    input(q.get(), "i_gender", xbase::value(xbase::decimal(1)));
    const double c0 = bench::cpu_ms();
    const double t = bench::ms([&] { q->create_reser(true); });
    if (cpu)
        *cpu = bench::cpu_ms() - c0;
    reservation::s_reser* f = last_quick_form = q->last_form();
    if (!f || f->btns->editmode())
        qFatal("quick reservation not saved (%s %s): %s", qPrintable(room), qPrintable(arrival.to_qdate().toString(Qt::ISODate)), f ? qPrintable(f->btns->last_findings()) : "no form");
    return t;
}

// The same reservation typed into a hidden form of the pool and booked in the grid: the
// time of all of it and of its save.
struct typed_times {
    double all = 0, save = 0;
};

typed_times typed(const QString& room, const xbase::date& arrival)
{
    typed_times t;
    reservation::s_reser* f = nullptr;
    t.all = bench::ms([&] {
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        f = dynamic_cast<reservation::s_reser*>(pool.at(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"))));
        if (!f)
            qFatal("no form");
        f->is_expert = true;
        f->btns->cmdadd_click();
        f->is_expert = false;
        f->reser_pages()->set_active_page(2);
        QWidget* stay = forms::find_page<reservation::stay_page>(*f);
        input(stay, "i_regcode", xbase::value(QStringLiteral("01")));
        input(stay, "i_guest_r", xbase::value(house_fixture::guest_no(7)));
        input(stay, "i_arrival", xbase::value(xbase::datetime::from_parts(arrival)));
        input(stay, "i_departure", xbase::value(xbase::datetime::from_parts(arrival.add_days(3))));
        input(stay, "i_split", xbase::value(false));
        input(stay, "i_number", xbase::value(xbase::decimal(2)));
        f->reser_pages()->set_active_page(3);
        input(forms::find_page<reservation::customer_page>(*f), "i_match1", xbase::value(QStringLiteral("GUEST 7")));
        f->reser_pages()->set_active_page(7);
        reservation::s_reser_room* grid = forms::find_page<reservation::rooms_page>(*f)->i_roomgrid;
        // the page as a clerk sees it: the hidden form's grid counted as the show counts it
        grid->refresh_grid();
        forms::enter(*grid);
        if (!grid->go_room(room))
            qFatal("no room");
        grid->cmdplus();
        grid->cmdplus();
        t.save = bench::ms([&] { f->btns->cmdadd_click(); });
    });
    if (f->btns->editmode())
        qFatal("typed reservation not saved: %s", qPrintable(f->btns->last_findings()));
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::g() = {};
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    framework::g().inst.g_org = QStringLiteral("001");
    framework::g().inst.g_firm = QStringLiteral("001");
    framework::g().user.g_user = xbase::padr(QStringLiteral("BENCH"), 10);
    framework::g().user.g_seclevel = QStringLiteral("20");
    os::clock::set(QDateTime(QDate(2029, 12, 1), QTime(9, 0)));
    framework::set_session_rules(engines::reservation::session_rules());
    forms::messages::set_responder([](const forms::question&) { return 1; });

    house_fixture h;
    h.house({{QStringLiteral("hqinfo"), QStringLiteral("Y")}});
    h.code(QStringLiteral("regcode"), QStringLiteral("01"), QStringLiteral("2Y"));
    for (int r = 1; r <= 60; ++r)
        h.room(QStringLiteral("R%1").arg(100 + r), 6, 1);
    for (int g = 1; g <= 1000; ++g)
        h.guest(house_fixture::guest_no(g), QStringLiteral("ST"),
                {{QStringLiteral("name1"), QStringLiteral("Guest %1").arg(g)}, {QStringLiteral("match1"), QStringLiteral("GUEST %1").arg(g)}});
    for (int i = 0; i < 1200; ++i) {
        const QString tag = QStringLiteral("B%1").arg(i);
        const xbase::date a = first_night.add_days(i % 300);
        h.reservation(tag, QString::number(100 + i), house_fixture::guest_no(1 + i % 1000),
                      {{QStringLiteral("regcode"), QStringLiteral("01")}, {QStringLiteral("store"), QStringLiteral("Y")}});
        h.path(tag, 1, a, 3, 1);
        house_fixture::stay s;
        s.ident = tag;
        h.days(s, a, 3);
        // stays that overlap lie in different rooms
        h.booking(tag, 1, QStringLiteral("R%1").arg(101 + ((i / 300) * 3 + i % 3) % 30), {{QStringLiteral("beds"), xbase::decimal(1)}});
    }
    nelvform::set_installation(h.session().inst_ptr());
    reservation::register_forms();
    std::printf("data: 60 rooms, 1,000 guests, 1,200 reservations, 3,600 day rows\n");

    // Rooms 131..160 hold nothing: each booking takes 2 of a room's 6 beds on nights of its
    // own, so no round meets another's beds.
    std::vector<double> tq, tf, ts, ratio, ratio_save;
    int slot = 0;
    const auto next = [&] {
        const int n = slot++;
        return std::pair{QStringLiteral("R%1").arg(131 + n % 30), first_night.add_days(4 * (n / 30))};
    };
    // The counters a save raises: those whose rows the first quick reservation changed.
    const QString var_file = h.installation()->database_file(QStringLiteral("hqvar"));
    const auto counter_rows = [&] {
        std::map<long long, QByteArray> rows;
        bench::raw_db v(var_file);
        bench::each_row(v.prepare("SELECT rowid, * FROM c_number"), [&](sqlite3_stmt* st) { rows[bench::integer(st, 0)] = bench::row_text(st); });
        return rows;
    };
    const std::map<long long, QByteArray> counters_before = counter_rows();
    for (int warm = 0; warm < 2; ++warm) {
        auto [r1, a1] = next();
        quick(r1, a1);
        auto [r2, a2] = next();
        typed(r2, a2);
    }
    // HQ_BENCH_MOVES=n: n quick reservations alone, each on a room and nights of its own, and
    // their processor time (steadier than the wall ratio under load; for a profiler).
    // The statements of the pool's form (the one the warm-up left hidden) are counted; with
    // HQ_BENCH_STATEMENTS their texts go to standard error.
    if (const int moves = qEnvironmentVariableIntValue("HQ_BENCH_MOVES"); moves > 0) {
        std::vector<double> times, cpus;
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        auto* form = dynamic_cast<reservation::s_reser*>(pool.at(pool.use_reser_hide(QStringLiteral("001"), QStringLiteral("001"))));
        if (!form)
            qFatal("no form");
        const bench::statement_counter statements(form->session());
        for (int i = 0; i < moves; ++i) {
            auto [room, arrival] = next();
            double c = 0;
            times.push_back(quick(room, arrival, &c));
            cpus.push_back(c);
            if (last_quick_form != form)
                qFatal("the quick reservation took another form of the pool");
        }
        std::printf("quick create and save alone, %d times: %.2f ms, cpu %.2f ms (medians), %.1f statements each\n", moves,
                    bench::median(times), bench::median(cpus), double(statements.n) / moves);
        desk_api::reser_pool::as_reser().clear();
        nelvform::set_installation({});
        framework::set_session_rules({});
        return 0;
    }
    std::vector<std::vector<QByteArray>> raised;
    {
        bench::raw_db v(var_file);
        sqlite3_stmt* key = v.prepare("SELECT pool, form, field FROM c_number WHERE rowid = ?1");
        for (const auto& [id, row] : counter_rows())
            if (!counters_before.count(id) || counters_before.at(id) != row)
                bench::each_row(bench::bind_all(key, id), [&](sqlite3_stmt* st) {
                    raised.push_back({bench::bytes(st, 0), bench::bytes(st, 1), bench::bytes(st, 2)});
                });
    }
    bench::quick_save::raw_reads reads(var_file, h.installation()->database_file(QStringLiteral("hqshared")),
                                       h.installation()->database_file(QStringLiteral("hqfix")), raised);
    bench::quick_save::fair_reads fair(var_file, h.installation()->database_file(QStringLiteral("hqshared")),
                                       h.installation()->database_file(QStringLiteral("hqfix")), raised);
    db::session& hs = h.session();
    const QByteArray match1 = hs.padded(QStringLiteral("s_reser"), QStringLiteral("match1"), QStringLiteral("GUEST 7")).toUtf8();
    const auto request_of = [&](const QString& room, const xbase::date& arrival) {
        bench::quick_save::request r;
        r.org = QByteArrayLiteral("001");
        r.firm = QByteArrayLiteral("001");
        r.room = hs.padded(QStringLiteral("s_room"), QStringLiteral("room"), room).toUtf8();
        r.guest = hs.padded(QStringLiteral("s_guest"), QStringLiteral("guest"), house_fixture::guest_no(7)).toUtf8();
        r.regcode = hs.padded(QStringLiteral("c_code"), QStringLiteral("code"), QStringLiteral("01")).toUtf8();
        r.first = arrival.jdn();
        r.nights = 5;
        return r;
    };
    // The bare writes of the quick reservation's rows.
    bench::written_rows files({{"hqvar", h.installation()->database_file(QStringLiteral("hqvar"))},
                               {"hqshared", h.installation()->database_file(QStringLiteral("hqshared"))},
                               {"hqfix", h.installation()->database_file(QStringLiteral("hqfix"))}});
    // The rows a side left: every table the quick reservation wrote, and the nights' totals
    // its day rows keep, read back from their files.
    const std::vector<QString> file_of{h.installation()->database_file(QStringLiteral("hqvar")),
                                       h.installation()->database_file(QStringLiteral("hqshared")),
                                       h.installation()->database_file(QStringLiteral("hqfix"))};
    const auto rows_left = [&] {
        std::vector<std::pair<size_t, QByteArray>> tables{{0, "_hq_nights"}};
        for (const auto& c : files.changes())
            tables.emplace_back(c.t->db, c.t->plain);
        bench::answer a;
        for (const auto& [db, table] : tables) {
            bench::raw_db f(file_of[db]);
            bench::each_row(f.prepare("SELECT * FROM \"" + table + "\""),
                            [&](sqlite3_stmt* st) { a.line(table + '|' + bench::row_text(st)); });
        }
        return a.sorted();
    };
    {
        const auto [room, arrival] = next();
        files.snapshot();
        quick(room, arrival);
        files.diff();
        const bench::answer code_rows = rows_left();
        files.undo();
        reads.read(request_of(room, arrival));
        files.replay();
        const bench::answer floor_rows = rows_left();
        files.undo();
        fair.read(request_of(room, arrival), match1);
        files.replay();
        const bench::answer fair_rows = rows_left();
        files.undo();
        bench::expect_same("quick create and save", code_rows, floor_rows);
        bench::expect_same("quick create and save fair", code_rows, fair_rows);
        std::printf("the floors leave the quick reservation's rows (%s; %zu rows read back)\n", files.summary().constData(),
                    code_rows.lines().size());
    }
    std::vector<double> tw, ratio_writes, sq, sw, cq, cw, tfair, cfair, ratio_fair;
    QByteArray written;
    long long written_rows = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto drawn = next();
        const auto r1 = drawn.first;
        const auto a1 = drawn.second;
        files.snapshot();
        double q = 0, w = 0, wf = 0;
        long long q_syncs = 0, w_syncs = 0;
        const auto timed_quick = [&] {
            const long long s0 = bench::sync_counter::count();
            double c = 0;
            q = quick(r1, a1, &c);
            cq.push_back(c);
            q_syncs = bench::sync_counter::count() - s0;
        };
        const auto timed_floor = [&] {
            const long long s0 = bench::sync_counter::count();
            const double c0 = bench::cpu_ms();
            w = bench::ms([&] {
                reads.read(request_of(r1, a1));
                files.replay();
            });
            cw.push_back(bench::cpu_ms() - c0);
            w_syncs = bench::sync_counter::count() - s0;
        };
        // the fair floor: the same, with the save's read of the guest's other reservations
        const auto timed_fair = [&] {
            const double c0 = bench::cpu_ms();
            wf = bench::ms([&] {
                fair.read(request_of(r1, a1), match1);
                files.replay();
            });
            cfair.push_back(bench::cpu_ms() - c0);
        };
        // both floors, the one first that went second two rounds before
        const auto floors = [&] {
            if ((round / 2) % 2) {
                timed_fair();
                files.undo();
                timed_floor();
            } else {
                timed_floor();
                files.undo();
                timed_fair();
            }
        };
        if (round % 2) {
            quick(r1, a1);   // tells the rows, untimed
            files.diff();
            files.undo();
            floors();
            files.undo();
            timed_quick();
        } else {
            timed_quick();
            files.diff();
            files.undo();
            floors();
        }
        written = files.summary();
        written_rows = files.rows();
        tq.push_back(q);
        tw.push_back(w);
        sq.push_back(double(q_syncs));
        sw.push_back(double(w_syncs));
        ratio_writes.push_back(w > 0 ? q / w : 0);
        tfair.push_back(wf);
        ratio_fair.push_back(wf > 0 ? q / wf : 0);
    }
    std::printf("one quick reservation writes %lld rows: %s\n", written_rows, written.constData());
    std::printf("quick create and save (60 rooms, 1,000 guests, 1,200 reservations): quick %.2f ms (cpu %.2f ms, %.0f syncs), "
                "floor %.2f ms (cpu %.2f ms, %.0f syncs), ratio %.2f\n",
                bench::median(tq), bench::median(cq), bench::median(sq), bench::median(tw), bench::median(cw), bench::median(sw),
                bench::median(ratio_writes));
    std::printf("quick create and save fair: quick %.2f ms, fair floor %.2f ms (cpu %.2f ms), ratio %.2f\n", bench::median(tq),
                bench::median(tfair), bench::median(cfair), bench::median(ratio_fair));
    std::fflush(stdout);
    // Against the same reservation typed into the form, as measured before.
    std::vector<double> tq2;
    for (int round = 0; round < rounds; ++round) {
        auto [r1, a1] = next();
        auto [r2, a2] = next();
        double q = 0;
        typed_times f;
        if (round % 2) {
            f = typed(r2, a2);
            q = quick(r1, a1);
        } else {
            q = quick(r1, a1);
            f = typed(r2, a2);
        }
        tq2.push_back(q);
        tf.push_back(f.all);
        ts.push_back(f.save);
        ratio.push_back(q / f.all);
        ratio_save.push_back(q / f.save);
    }
    std::printf("quick create and save against the form typed: quick %.2f ms, form %.2f ms, ratio %.2f\n", bench::median(tq2),
                bench::median(tf), bench::median(ratio));
    std::printf("quick create and save against the form's save alone: quick %.2f ms, save %.2f ms, ratio %.2f\n",
                bench::median(tq2), bench::median(ts), bench::median(ratio_save));
    desk_api::reser_pool::as_reser().clear();
    nelvform::set_installation({});
    framework::set_session_rules({});
    return 0;
}
