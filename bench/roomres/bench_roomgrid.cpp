// bench_roomgrid: the rooms page's grid on the house of bench_roomres.
//
// fillgrid (the allocation engine under the grid's rules) of a 14-night path against the
// raw reads of bench_roomres's floor, with no pending row and with 5,000 pending room
// bookings in the form's buffer (100 of them of the reservation's second path, which the
// grid counts); a click (book and its writetable, then the release); 200 bookbed in one
// room against the in-memory update of the two rows a booking changes. Rounds interleave
// the grid and its floor; the median of the per-round ratios is printed.
//
// Output:  <case>: grid <ms> ms, floor <ms> ms, ratio <r>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "bench_timing.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"
#include "roomres_house.h"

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    os::clock::set(QDateTime(QDate(2030, 11, 1), QTime(9, 0)));
    house_fixture h;
    build(h);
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
    floor_reader floor(inst.database_file(QStringLiteral("hqvar")));
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8();

    auto fill_case = [&](const char* name) {
        rr.book_init();
        floor.run(org, firm);
        rounds r;
        for (int round = 0; round < 15; ++round) {
            on_path();
            auto t0 = std::chrono::steady_clock::now();
            rr.book_init();
            const double g = ms_since(t0);
            t0 = std::chrono::steady_clock::now();
            floor.run(org, firm);
            r.add(g, ms_since(t0));
        }
        r.print(name);
    };
    fill_case("fillgrid 14 nights, 0 pending rows");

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
    fill_case("fillgrid 14 nights, 5,000 pending rows");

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

    // 200 bookbed in one room against an in-memory update of the two rows.
    rounds beds;
    for (int round = 0; round < 7; ++round) {
        w.seek(xbase::padr(QStringLiteral("1298"), 9), db::seek_mode::exact);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i)
            rr.bookbed();
        const double g = ms_since(t0);
        rr.releaseroom();
        std::vector<value> row(40, value(decimal(0))), path(200, value(decimal(0)));
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) {
            row[1] = value(row[1].number() + decimal(1));
            row[2] = value(row[2].number() - decimal(1));
            path[5] = value(path[5].number() + decimal(1));
            path[6] = value(path[6].number() + decimal(1));
        }
        beds.add(g, ms_since(t0));
    }
    beds.print("200 bookbed in one room");
    return 0;
}
