// bench_roomres: the room work cursor of a 14-night stay against the raw reads it needs.
//
// A house of 300 rooms and 2,000 beds with 300,000 day rows over two years (paths of 7
// nights, each with one room booking in one of the first 200 rooms). The engine case is book_init for one path; its
// floor (window_floor.cpp) reads, on the raw kit's connection to the same file, the rooms
// and the window's day rows joined with their room bookings, in one read transaction, each
// room's free beds made of them and compared with the work rows' before the rounds; the floor
// keeps the rooms while their change count stands, as the engine does. Cold (another desk's
// commit to the day rows' file before each round) and warm; rounds interleave engine and
// floor; the median of the per-round ratios is printed.
//
// Then the allocation commands on the same house, with the SQL statements each runs: a new
// allocation of a split path of 60 guests in corridor mode, and a change of a whole path
// from 120 guests to 80 and back to 120.
//
// Output:  <case>: engine <ms> ms, floor <ms> ms, ratio <r>
//          <case>: <ms> ms, <n> statements
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include <QCoreApplication>

#include "bench_other_desk.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

#include "roomres_house.h"
#include "window_floor.h"

using namespace roomres_bench;

namespace {

using bench::statement_counter;

void put_field(db::session& s, const char* field, const value& v)
{
    s.at(QStringLiteral("s_reser_p")).replace(QString::fromLatin1(field), v);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    os::clock::set(QDateTime(QDate(2030, 11, 1), QTime(9, 0)));
    house_fixture h;
    build(h);
    h.open_cursors();
    engines::common::reservation_context ctx(h.session(), &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"),
                                     framework::g());
    ctx.open_tables();
    f_hq hq(ctx);
    f_roomres rr(ctx, hq);
    const QString key = h.org() + h.firm() + house_fixture::ident(QStringLiteral("B1"));
    h.session().at(QStringLiteral("s_reser")).seek(key);
    h.session().at(QStringLiteral("s_reser_p")).seek(key + QStringLiteral("  1"));
    db::installation inst(h.root(), house_fixture::schema());
    bench::window_floor floor(inst.database_file(QStringLiteral("hqvar")), stay_arrival.jdn(),
                              stay_arrival.add_days(stay_nights - 1).jdn(), bed_unit(h.session()));
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8();
    rr.book_init();
    bench::expect_same("book_init 14 nights, 300 rooms", free_beds(rr.w_roomres()), floor.run(org, firm));
    // For a profile of the engine alone: BENCH_ROOMRES_CALLS=<n> runs book_init n times.
    if (qEnvironmentVariableIsSet("BENCH_ROOMRES_CALLS")) {
        const int calls = qEnvironmentVariableIntValue("BENCH_ROOMRES_CALLS");
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            rr.book_init();
        std::printf("book_init: %d calls in %.1f ms\n", calls, ms_since(t0));
        return 0;
    }
    // The engine keeps what it read between calls (the house's rooms, while the rooms' change
    // count stands; the work rows' fill): cold, another desk's commit to the day rows' file
    // before each round, and warm, the same request on unchanged data. Each with the
    // statements of an engine's call.
    bench::other_desk desk(inst.database_file(QStringLiteral("hqvar")));
    const auto rounds_of = [&](const char* name, bool cold) {
        std::vector<long long> statements;
        if (cold)
            desk.commit();
        const bench::comparison r = bench::interleave(
            15,
            [&] {
                statement_counter count(h.session());
                rr.book_init();
                statements.push_back(count.n);
            },
            [&] { floor.run(org, firm); }, cold ? std::function<void()>([&] { desk.commit(); }) : std::function<void()>());
        std::sort(statements.begin(), statements.end());
        std::printf("%s: engine %.1f ms, floor %.1f ms, ratio %.2f (%lld statements a call)\n", name, r.code, r.floor, r.ratio,
                    statements[statements.size() / 2]);
    };
    rounds_of("book_init 14 nights, 300 rooms, cold", true);
    rounds_of("book_init 14 nights, 300 rooms, warm", false);

    // The allocation commands: each round starts from the path as stored.
    db::session& s = h.session();
    for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"})
        s.at(QString::fromLatin1(t)).set_buffering(db::buffering::table);
    auto undo = [&] {
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"})
            s.at(QString::fromLatin1(t)).revert_all();
    };
    auto on_path = [&](const char* tag) {
        const QString k = h.org() + h.firm() + house_fixture::ident(QString::fromLatin1(tag));
        s.at(QStringLiteral("s_reser")).seek(k);
        s.at(QStringLiteral("s_reser_p")).seek(k + QStringLiteral("  1"));
    };
    struct timed {
        std::vector<double> ms;
        std::vector<long long> statements;
        bool ok = true;
        void print(const char* name)
        {
            std::sort(ms.begin(), ms.end());
            std::sort(statements.begin(), statements.end());
            std::printf("%s: %.1f ms, %lld statements%s\n", name, ms[ms.size() / 2], statements[statements.size() / 2],
                        ok ? "" : " (incomplete)");
        }
    };
    auto measure = [&](timed& t, const std::function<bool()>& run) {
        statement_counter count(s);
        const auto t0 = std::chrono::steady_clock::now();
        t.ok = run() && t.ok;
        t.ms.push_back(ms_since(t0));
        t.statements.push_back(count.n);
    };
    timed split60, down, up;
    for (int round = 0; round < 7; ++round) {
        on_path("B1");
        put_field(s, "split", value(true));
        measure(split60, [&] {
            const bool ok = rr.cmd_new({30, 30, 0, 0, 0, 0, 60}, {}, QStringLiteral("GROUP"), false, {}, QStringLiteral("3"));
            return ok;
        });
        undo();
        on_path("B2");
        rr.cmd_new({0, 0, 0, 0, 0, 0, 120}, {}, QString());
        measure(down, [&] { return rr.cmd_change({0, 0, 0, 0, 0, 0, 80}, {}, QString()); });
        measure(up, [&] { return rr.cmd_change({0, 0, 0, 0, 0, 0, 120}, {}, QString()); });
        undo();
    }
    split60.print("cmd_new split path of 60 guests, corridor mode");
    down.print("cmd_change 120 -> 80 guests");
    up.print("cmd_change 80 -> 120 guests");
    return 0;
}
