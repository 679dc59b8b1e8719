// bench_roomgrid: the rooms page's grid on the house of bench_roomres.
//
// fillgrid (the allocation engine under the grid's rules) of a 14-night path against the
// raw reads of bench_roomres's floor (window_floor.cpp), with no pending row and with 5,000 pending room
// bookings in the form's buffer (100 of them of the reservation's second path, which the
// grid counts); a click (book and its writetable, then the release); 200 beds of one count
// typed into a room's Beds cell (one run of bookbeds, as the grid books a typed count) and one
// bed (bookbed, as "+" books it) against their raw plan (bookbed_floor.cpp: the room type's
// rule read once, the work row, the booking and the path's counters moved in memory), their
// rows compared first. The fills run cold (another desk's commit to the day rows' file before
// each round) and warm. Rounds interleave the grid and its floor; the median of the per-round
// ratios is printed.
//
// Output:  <case>: grid <ms> ms, floor <ms> ms, ratio <r>. HQ_BENCH_LOOPS=n only books the 200 beds
// (and releases them) n times after the other cases, for a profiler.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QCoreApplication>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "bookbed_floor.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"
#include "roomres_house.h"
#include "window_floor.h"

using namespace roomres_bench;

namespace {

using bench::median;

struct rounds {
    std::vector<double> grid, floor, ratio;
    void add(double g, double f)
    {
        grid.push_back(g);
        floor.push_back(f);
        ratio.push_back(f > 0 ? g / f : 0);
    }
    void print(const char* name) const
    {
        std::printf("%s: grid %.2f ms, floor %.2f ms, ratio %.2f\n", name, median(grid), median(floor), median(ratio));
    }
};

// 200 beds of one typed count and one bed in one room against the floor's raw plan of the
// same rows (bookbed_floor.cpp), the rows compared first.
void bookbed_case(house_fixture& h, f_roomres& rr, const std::function<void()>& on_path, const db::installation& inst)
{
    db::session& s = h.session();
    db::cursor& w = rr.w_roomres();
    db::cursor& bookings = s.at(QStringLiteral("s_reser_hq"));
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8();
    const auto room_row = [&] { w.seek(xbase::padr(QStringLiteral("1298"), 9), db::seek_mode::exact); };
    db::cursor& path = s.at(QStringLiteral("s_reser_p"));
    const auto type_field = [&](const char* base) { return QString::fromLatin1(base) + w.text(QStringLiteral("rtype")).trimmed(); };
    on_path();
    room_row();
    bench::bookbed_floor::rows start;
    start.beds = w.number(QStringLiteral("beds")).to_double();
    start.free = w.number(QStringLiteral("free")).to_double();
    start.bedcount = w.number(QStringLiteral("bed")).to_double();
    start.rtype = w.text(QStringLiteral("rtype")).toUtf8();
    start.rtypeused = w.text(QStringLiteral("rtypeused")).trimmed().toUtf8();
    start.bedsbooked = path.number(QStringLiteral("bedsbooked")).to_double();
    start.path_beds = path.number(QStringLiteral("beds")).to_double();
    start.number = path.number(QStringLiteral("number")).to_double();
    start.bfill = path.number(QStringLiteral("bfill")).to_double();
    start.rtb = path.number(type_field("rtb")).to_double();
    start.sprt = path.number(type_field("sprt")).to_double();
    start.sparebeds = path.number(QStringLiteral("sparebeds")).to_double();
    start.bedsfocus = rr.bedsfocus.to_double();
    start.numbers_follow = rr.specialnumber && rr.rules.numbers_follow_beds;
    bookings.set_order(QStringLiteral("lkey"));
    if (bookings.seek_fields({h.org(), h.firm(), house_fixture::ident(QStringLiteral("B1")), decimal(1), w.text(QStringLiteral("room"))},
                             db::seek_mode::exact))
        qFatal("bookbed: the path already has a booking of the room");
    // What the grid leaves in its buffers: the work row, the path's booking of the room, its counters.
    const auto grid_rows = [&] {
        room_row();
        bookings.set_order(QStringLiteral("lkey"));
        const bool booked = bookings.seek_fields(
            {h.org(), h.firm(), house_fixture::ident(QStringLiteral("B1")), decimal(1), w.text(QStringLiteral("room"))}, db::seek_mode::exact);
        bench::answer a;
        a.row("work row", w.number(QStringLiteral("beds")).to_double(), w.number(QStringLiteral("free")).to_double());
        const auto text = [&](const char* f) { return booked ? bookings.text(QString::fromLatin1(f)).trimmed() : QString(); };
        a.row("booking", booked ? "kept" : "none", booked ? bookings.number(QStringLiteral("beds")).to_double() : 0.0, text("rtypeused"),
              text("sex"), text("info"));
        on_path();
        const auto n = [&](const QString& f) { return path.number(f).to_double(); };
        a.row("path", n(QStringLiteral("bedsbooked")), n(QStringLiteral("beds")), n(QStringLiteral("number")), n(type_field("rtb")),
              n(type_field("sprt")), n(QStringLiteral("sparebeds")));
        return a;
    };
    bench::raw_db config(inst.database_file(QStringLiteral("hqfix"))), houses(inst.database_file(QStringLiteral("hqvar")));
    bench::bookbed_floor bed_floor(config, houses, org, firm);
    // The grid's typed count: one run, going on while each bed moves the count and the count
    // is short of what was typed; one bed alone as "+" books it.
    const auto grid_beds = [&](int n) {
        room_row();
        if (n == 1)
            return rr.bookbed();
        decimal last = w.number(QStringLiteral("beds"));
        rr.bookbeds(n, [&] {
            const decimal now = w.number(QStringLiteral("beds"));
            const bool moved = now != last;
            last = now;
            return moved && now < decimal(n);
        });
    };
    const auto release = [&] {
        on_path();
        room_row();
        rr.releaseroom();
    };
    for (const int n : {200, 1}) {
        grid_beds(n);
        const bench::answer by_grid = grid_rows();
        release();
        bench::expect_same(n == 1 ? "1 bookbed in one room" : "200 beds of one count in one room", by_grid, bed_floor.run(start, n));
    }
    if (const int loops = qEnvironmentVariableIntValue("HQ_BENCH_LOOPS")) {
        for (int i = 0; i < loops; ++i) {   // the 200 beds alone, for a profiler
            on_path();
            grid_beds(200);
            release();
        }
        return;
    }
    for (const int n : {200, 1}) {
        rounds beds;
        bench::answer by_floor;
        for (int round = 0; round < (n == 1 ? 31 : 7); ++round) {
            double g = 0, f = 0;
            const auto grid_side = [&] {
                on_path();
                const auto t0 = std::chrono::steady_clock::now();
                grid_beds(n);
                g = ms_since(t0);
                release();
            };
            const auto floor_side = [&] {
                const auto t0 = std::chrono::steady_clock::now();
                by_floor = bed_floor.run(start, n);
                f = ms_since(t0);
            };
            // the side that went first in a round goes second in the next
            if (round % 2)
                floor_side(), grid_side();
            else
                grid_side(), floor_side();
            beds.add(g, f);
        }
        beds.print(n == 1 ? "1 bookbed in one room" : "200 beds of one count in one room");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    os::clock::set(QDateTime(QDate(2030, 11, 1), QTime(9, 0)));
    house_fixture h;
    build(h);
    // Room type 3 counts beds: the grid asks the configuration on every bed, the floor once.
    h.insert(QStringLiteral("c_code"), {{QStringLiteral("field"), QStringLiteral("rtype")}, {QStringLiteral("code"), QStringLiteral("3")},
                                        {QStringLiteral("control"), QStringLiteral("        B")}});
    h.open_cursors();
    db::session& s = h.session();
    for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq"})
        s.at(QString::fromLatin1(t)).set_buffering(db::buffering::table);
    engines::common::reservation_context ctx(s, &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"), framework::g());
    ctx.open_tables();
    f_hq hq(ctx);
    f_roomres rr(ctx, hq);
    rr.rules = f_roomres::policy::room_grid({});
    const QString key = h.org() + h.firm() + house_fixture::ident(QStringLiteral("B1"));
    auto on_path = [&] {
        s.at(QStringLiteral("s_reser")).seek(key);
        s.at(QStringLiteral("s_reser_p")).seek(key + QStringLiteral("  1"));
    };
    on_path();
    db::installation inst(h.root(), house_fixture::schema());
    bench::window_floor floor(inst.database_file(QStringLiteral("hqvar")), stay_arrival.jdn(),
                              stay_arrival.add_days(stay_nights - 1).jdn(), bed_unit(h.session()));
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8();

    // `compared`: the work rows' free beds checked against the floor's first (with pending rows
    // the grid counts the buffers, which the floor of the stored rows does not see). The engine
    // keeps what it read between fills (the house's rooms while the rooms' change count stands),
    // so each fill runs cold, another desk's commit to the day rows' file before each round,
    // and warm, the same request on unchanged data; with the statements of a fill.
    bench::other_desk desk(inst.database_file(QStringLiteral("hqvar")));
    auto fill_case = [&](const char* name, bool compared) {
        on_path();
        rr.book_init();
        const bench::answer by_floor = floor.run(org, firm);
        if (compared)
            bench::expect_same(name, free_beds(rr.w_roomres()), by_floor);
        for (const bool cold : {true, false}) {
            std::vector<long long> statements;
            // on the path before each side, untimed; cold, another desk's commit too
            const auto between = [&] {
                if (cold)
                    desk.commit();
                on_path();
            };
            between();
            const bench::comparison r = bench::interleave(
                15,
                [&] {
                    bench::statement_counter count(s);
                    rr.book_init();
                    statements.push_back(count.n);
                },
                [&] { floor.run(org, firm); }, between);
            std::sort(statements.begin(), statements.end());
            std::printf("%s, %s: grid %.2f ms, floor %.2f ms, ratio %.2f (%lld statements a fill)\n", name, cold ? "cold" : "warm",
                        r.code, r.floor, r.ratio, statements[statements.size() / 2]);
        }
    };
    fill_case("fillgrid 14 nights, 0 pending rows", true);

    // 5,000 pending room bookings: 100 of B1's second path, the rest of other reservations.
    db::cursor& paths = s.at(QStringLiteral("s_reser_p"));
    paths.append();
    for (const auto& [f, v] : std::vector<std::pair<const char*, value>>{
             {"org", h.org()}, {"firm", h.firm()}, {"ident", house_fixture::ident(QStringLiteral("B1"))},
             {"position", decimal(2)}, {"arrival", stay_arrival}, {"departure", stay_arrival.add_days(stay_nights)},
             {"nights", decimal(stay_nights)}})
        paths.replace(QString::fromLatin1(f), v);
    db::cursor& bookings = s.at(QStringLiteral("s_reser_hq"));
    for (int i = 0; i < 5000; ++i) {
        bookings.append();
        const bool own = i < 100;
        bookings.replace(QStringLiteral("org"), h.org());
        bookings.replace(QStringLiteral("firm"), h.firm());
        bookings.replace(QStringLiteral("ident"), own ? house_fixture::ident(QStringLiteral("B1"))
                                                      : xbase::padr(QStringLiteral("P%1").arg(i), 17));
        bookings.replace(QStringLiteral("position"), decimal(own ? 2 : 1));
        bookings.replace(QStringLiteral("room"), QString::number(1000 + i % 300));
        bookings.replace(QStringLiteral("beds"), decimal(1));
    }
    fill_case("fillgrid 14 nights, 5,000 pending rows", false);

    // A click on a free room of building B and the release that undoes it.
    on_path();
    rr.book_init();
    rr.set_special();
    db::cursor& w = rr.w_roomres();
    w.set_order(QStringLiteral("room"));
    rounds click;
    for (int round = 0; round < 15; ++round) {
        w.seek(xbase::padr(QStringLiteral("1299"), 9), db::seek_mode::exact);
        auto t0 = std::chrono::steady_clock::now();
        rr.book();
        const double g = ms_since(t0);
        rr.releaseroom();
        click.add(g, 0);
    }
    std::printf("click (book + writetable): grid %.2f ms\n", median(click.grid));

    bookbed_case(h, rr, on_path, inst);
    return 0;
}
