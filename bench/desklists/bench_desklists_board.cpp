// bench_desklists: the front desk's lists and the housekeeping board on a hotel of 400 rooms
// with three years of history (five lanes of stays of one to twelve nights room after room:
// about 300,000 paths, 1,900,000 day rows, 1,200,000 room-status rows: a clean, a check and
// a dirty entry most days of every room) and a hostel of 60 rooms and about 400 beds (stays
// of one to five nights, fewer entries), both made through the table
// layer (HQ_DESKLISTS_SCALE=0.2 makes a fifth of the history; HQ_DESKLISTS_EACH=1 prints the
// time of each floor statement).
//
// Cases, each in interleaved rounds against its floor, median of the per-round ratios:
// - board hotel / board hostel: the housekeeping board filled for a day of the history with
//   three colour rules and every row's colour evaluated; floor: the same rows read raw,
//   sqlite3 on the same file with the layer's page cache, statements prepared once, every
//   column looked at: its eight grouped statements, the rooms, and each room's newest
//   problem report in one statement (the file's bare columns of MAX); the eight grouped
//   statements' share is printed too.
//   Cold, another desk's commit to the configuration's file (the board's settings are kept
//   lookups) before each fill, and warm, on unchanged data. Goal (cold): ratio 2, under
//   150 ms for the hotel.
//
// Output:  <case>: board <ms> ms, floor <ms> ms, ratio <r>   and rows and statements per fill.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QDir>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "board_floor.h"
#include "engines/desklists/housekeeping_board.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

using bench::ms_since;

const date history_first = ymd(2028, 1, 1);
const int history_days = 1095;

// Rooms with their beds; stays of 1 to 5 nights room after room over the history, about
// `per_day` arrivals a day in the house; a clean and a check entry most days of every room,
// a dirty one now and then, a problem report a room a month.
void build(house_fixture& h, int rooms, int beds_per_room_max, int days, int lanes, int longest, bool dense)
{
    h.house({{QStringLiteral("hqinfo"), QStringLiteral("N")}});
    std::mt19937 rng(2028);
    std::uniform_int_distribution<int> bedsd(1, beds_per_room_max), len(1, longest), gap(0, 2), pct(0, 99);
    std::vector<int> beds;
    for (int i = 0; i < rooms; ++i) {
        beds.push_back(bedsd(rng));
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("%1").arg(100 + i)},
                                            {QStringLiteral("bed"), decimal(beds.back())},
                                            {QStringLiteral("building"), QString(QChar(u'A' + i / 100))},
                                            {QStringLiteral("floor"), QString::number(i / 25 % 8)}});
    }
    bench::batch_writer heads(h, QStringLiteral("s_reser"), {"org", "firm", "ident", "reg", "regcode", "arrival", "departure"});
    bench::batch_writer paths(h, QStringLiteral("s_reser_p"), {"org", "firm", "ident", "position", "arrival", "departure", "beds", "checkio"});
    bench::batch_writer hq(h, QStringLiteral("s_reser_hq"), {"org", "firm", "ident", "position", "room", "beds", "checkio"});
    bench::batch_writer dayrows(h, QStringLiteral("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "quota", "reg", "regcode", "beds"});
    bench::batch_writer status(h, QStringLiteral("s_rstatus"), {"org", "firm", "rstype", "room", "regdate", "rsinfo", "probtype", "closedate"});
    long long n = 0;
    const date end = history_first.add_days(days);
    for (int r = 0; r < rooms; ++r) {
        const QString room = QStringLiteral("%1").arg(100 + r);
        for (int lane = 0; lane < lanes; ++lane) {
            int d = gap(rng);
            while (d < days) {
                const int l = std::min(len(rng), days - d);
                const QString ident = xbase::padr(QStringLiteral("R%1").arg(++n, 8, 10, QChar(u'0')), 17);
                const QString reg = QString::number(n);
                const date a = history_first.add_days(d);
                const int b = std::max(1, beds[size_t(r)] / lanes);
                heads.add({h.org(), h.firm(), ident, reg, QStringLiteral("21"), xbase::datetime::from_parts(a, 14),
                           xbase::datetime::from_parts(a.add_days(l), 10)});
                paths.add({h.org(), h.firm(), ident, value(decimal(1)), xbase::datetime::from_parts(a, 14),
                           xbase::datetime::from_parts(a.add_days(l), 10), value(decimal(b)), QStringLiteral("8")});
                hq.add({h.org(), h.firm(), ident, value(decimal(1)), room, value(decimal(b)), QStringLiteral("8")});
                for (int k = 0; k < l; ++k)
                    dayrows.add({h.org(), h.firm(), ident, value(decimal(1)), a.add_days(k), QStringLiteral("1"), reg,
                                 QStringLiteral("21"), value(decimal(b))});
                d += l + gap(rng);
            }
        }
        for (date d = history_first; d < end; d = d.add_days(1)) {
            if (pct(rng) < (dense ? 95 : 90))
                status.add({h.org(), h.firm(), QStringLiteral("C"), room, d, value::memo(QString()), QStringLiteral("  "), value(date())});
            if (pct(rng) < (dense ? 90 : 80))
                status.add({h.org(), h.firm(), QStringLiteral("S"), room, d, value::memo(QString()), QStringLiteral("  "), value(date())});
            if (pct(rng) < (dense ? 80 : 20))
                status.add({h.org(), h.firm(), QStringLiteral("D"), room, d, value::memo(QString()), QStringLiteral("  "), value(date())});
            if (pct(rng) < 3)
                status.add({h.org(), h.firm(), QStringLiteral("R"), room, d, value::memo(QStringLiteral("Lamp")),
                            QStringLiteral("99"), value(pct(rng) < 70 ? d.add_days(1) : date())});
        }
    }
    for (bench::batch_writer* w : {&heads, &paths, &hq, &dayrows, &status})
        w->flush();
    std::printf("data: %d rooms, %lld paths, %lld day rows, %lld room-status rows\n", rooms, paths.total, dayrows.total,
                status.total);
}

void run_case(const char* name, house_fixture& h, const date& day, double goal_ms)
{
    h.code(QStringLiteral("housekstat"), QStringLiteral("01"), QStringLiteral("255000000#pr AND NOT #so"));
    h.code(QStringLiteral("housekstat"), QStringLiteral("02"), QStringLiteral("255255000#ld = 1 AND #cl <> \"X\""));
    h.code(QStringLiteral("housekstat"), QStringLiteral("03"), QStringLiteral("000255000#lc = 1 AND #ls = 1"));
    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        nelv n(earlier, nelv::owner_info{QStringLiteral("test"), true, h.org(), h.firm()});
        engines::desklists::housekeeping_board b(earlier, &n);
        b.fill({framework::house_key(h.org(), h.firm()), day, false});
    }
    bench::board_floor floor(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org(), h.firm());
    engines::desklists::housekeeping_board board(h.session(), &h.config());
    long long colours = 0;
    const auto fill = [&] {
        board.fill({framework::house_key(h.org(), h.firm()), day, false});
        for (const engines::desklists::board_row& r : board.rows())
            colours += board.colour(r);
    };
    fill();
    floor.read(day.to_qdate());
    {
        // the same answer: the board's rooms, their beds and the day's arrivals, departures
        // and stays (the states and colours the rules derive from them are the code's own)
        bench::answer by_code;
        for (const engines::desklists::board_row& r : board.rows())
            by_code.row(r.room.trimmed(), r.beds, r.arrivals, r.arrivalsci, r.departs, r.departsco, r.stays);
        bench::expect_same(name, by_code, floor.rooms(day.to_qdate()));
    }
    std::vector<double> grouped;
    // The board's settings are the configuration's kept lookups, kept while its file stays as
    // it was: cold, another desk's commit to it after each side (so before each fill); warm,
    // on unchanged data. The goal holds for cold.
    bench::other_desk desk(h.installation()->database_file(QStringLiteral("hqfix")));
    const auto commit = [&] { desk.commit(); };
    const auto read_floor = [&] {
        floor.read(day.to_qdate());
        grouped.push_back(floor.grouped_ms);
    };
    bench::interleave_cold_warm(15, fill, read_floor, commit, [&](bool cold, const bench::comparison& c) {
        std::printf("%s, %s: board %.1f ms, floor %.1f ms, ratio %.2f%s\n", name, cold ? "cold" : "warm", c.code, c.floor, c.ratio,
                    cold && goal_ms > 0 && c.code > goal_ms ? "  (over the goal)" : "");
    });
    bench::print_cold_warm(name, h.session(), commit, fill);
    std::printf("%s: rows per fill %zu, statements per fill %d (floor: 10 statements, %lld rows, its 8 grouped ones %.1f ms), "
                "colours %lld\n",
                name, board.rows().size(), board.statements(), floor.rows, bench::median(grouped), colours);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double scale = qEnvironmentVariableIsSet("HQ_DESKLISTS_SCALE") ? qEnvironmentVariable("HQ_DESKLISTS_SCALE").toDouble() : 1.0;
    const int days = std::max(30, int(history_days * scale));
    const date day = history_first.add_days(days - 20);
    {
        house_fixture hotel;
        auto t0 = std::chrono::steady_clock::now();
        build(hotel, 400, 2, days, 5, 12, true);
        std::printf("hotel built in %.1f s\n", ms_since(t0) / 1000);
        run_case("board hotel", hotel, day, 150);
    }
    {
        house_fixture hostel;
        auto t0 = std::chrono::steady_clock::now();
        build(hostel, 60, 12, days, 3, 5, false);
        std::printf("hostel built in %.1f s\n", ms_since(t0) / 1000);
        run_case("board hostel", hostel, day, 0);
    }
    return 0;
}
