// bench_desklists: the stay lists' fills on a hotel of 400 rooms with three years of history,
// 100 reservations arriving a day, each of one to four paths one after the other of one to
// thirteen nights (about 275,000 paths, 1,900,000 day rows), a clean, a check and a dirty
// entry most days of every room and a problem report now and then (about 1,200,000
// room-status rows), and on a hostel of 60 rooms and 420 beds (30 reservations a day of one
// or two paths of one to five nights, fewer entries). HQ_DESKLISTS_SCALE scales the days
// and arrivals.
//
// Cases, each in interleaved rounds against its floor, median of the per-round ratios:
// - arrivals / departures, 1 and 31 nights, summary and per-room view, with the board's
//   room colours (the board's engine filled for the day, its colours asked per room);
// - in house, 31 nights;
// - arrivals, 31 nights, without colours (the list's own share of the fill);
// floor: the raw sqlite3 reads of the same rows (the period's paths with their heads, their
// room bookings with their room's type, the other paths of the same reservations; for the
// in-house list from the day rows of the range), with the layer's page cache, statements
// prepared once, one read transaction (lists_floor.h); with colours also the board's reads of
// the day (board_floor.h). The rows the floor makes are compared with the list's first, and
// with colours the board's newest problem reports with the board's rows.
//
// Output:  <case>: list <ms> ms, floor <ms> ms, ratio <r>   with rows and statements per fill.
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include <QCoreApplication>
#include <QDir>

#include "bench_raw.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "board_floor.h"
#include "lists_floor.h"
#include "engines/desklists/housekeeping_board.h"
#include "engines/desklists/stay_list.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

const date data_first = ymd(2027, 1, 1);

struct built {
    long long heads = 0, paths = 0, days = 0, status = 0;
};

struct shape {
    int rooms, beds, per_day, days;
    int most_paths, longest;   // paths a reservation, nights a path
    bool dense;                // room-status entries: most days every kind, or fewer
};

// `rooms` rooms of `beds` beds in house firm; `per_day` arrivals a day over `days` days.
built build(house_fixture& h, const QString& firm, const shape& sh)
{
    const int rooms = sh.rooms, beds = sh.beds, per_day = sh.per_day, days = sh.days;
    h.house_of(h.org(), firm);
    for (int i = 0; i < rooms; ++i)
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("firm"), firm}, {QStringLiteral("room"), QStringLiteral("%1").arg(100 + i)},
                                            {QStringLiteral("bed"), decimal(beds)}, {QStringLiteral("rtype"), QString::number(i % 8 + 1)}});
    bench::batch_writer heads(h, QStringLiteral("s_reser"), {"org", "firm", "ident", "reg", "match1", "regcode", "count", "bgcolor", "billed"}, firm);
    bench::batch_writer paths(h, QStringLiteral("s_reser_p"), {"org", "firm", "ident", "position", "count", "arrival", "departure", "nights", "number", "checkio"}, firm);
    bench::batch_writer hq(h, QStringLiteral("s_reser_hq"), {"org", "firm", "ident", "position", "room", "beds"}, firm);
    bench::batch_writer dayrows(h, QStringLiteral("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "quota", "reduce_q", "beds"}, firm);
    bench::batch_writer status(h, QStringLiteral("s_rstatus"), {"org", "firm", "rstype", "room", "regdate", "rsinfo", "probtype", "closedate"}, firm);
    std::mt19937 rng(2027);
    std::uniform_int_distribution<int> len(1, sh.longest), room(0, rooms - 1), many(1, sh.most_paths), pct(0, 99);
    long long n = 0;
    const date today = data_first.add_days(days * 2 / 3);
    for (int d = 0; d < days; ++d) {
        const date a = data_first.add_days(d);
        for (int k = 0; k < per_day; ++k) {
            const QString ident = xbase::padr(QStringLiteral("%1R%2").arg(firm).arg(++n, 7, 10, QChar(u'0')), 17);
            const int count = many(rng);
            heads.add({h.org(), firm, ident, QString::number(n), QStringLiteral("GUEST%1").arg(n % 997), QStringLiteral("21"),
                       value(decimal(count)), value(decimal(255 + 256 * (n % 200))), n % 3 ? QStringLiteral("X") : QStringLiteral("O")});
            date from = a;
            for (int p = 1; p <= count; ++p) {
                const int l = len(rng);
                const QString st = from < today ? QStringLiteral("8") : QStringLiteral(" ");
                paths.add({h.org(), firm, ident, value(decimal(p)), value(decimal(p)), xbase::datetime::from_parts(from, 14),
                           xbase::datetime::from_parts(from.add_days(l), 10), value(decimal(l)), value(decimal(2)), st});
                const int r = room(rng);
                hq.add({h.org(), firm, ident, value(decimal(p)), QStringLiteral("%1").arg(100 + r), value(decimal(2))});
                if (n % 5 == 0)
                    hq.add({h.org(), firm, ident, value(decimal(p)), QStringLiteral("%1").arg(100 + (r + 1) % rooms), value(decimal(1))});
                for (int x = 0; x < l; ++x)
                    dayrows.add({h.org(), firm, ident, value(decimal(p)), from.add_days(x), QStringLiteral("1"), QStringLiteral("Y"),
                                 value(decimal(2))});
                from = from.add_days(l);
            }
        }
    }
    for (int r = 0; r < rooms; ++r) {
        const QString name = QStringLiteral("%1").arg(100 + r);
        for (int k = 0; k < days; ++k) {
            const date d = data_first.add_days(k);
            const auto entry = [&](const char* kind, int chance) {
                if (pct(rng) < chance)
                    status.add({h.org(), firm, QString::fromLatin1(kind), name, d, value::memo(QString()), QStringLiteral("  "), value(date())});
            };
            entry("C", sh.dense ? 95 : 90);
            entry("S", sh.dense ? 90 : 80);
            entry("D", sh.dense ? 80 : 20);
            if (pct(rng) < 3)
                status.add({h.org(), firm, QStringLiteral("R"), name, d, value::memo(QStringLiteral("Lamp")), QStringLiteral("99"),
                            value(pct(rng) < 70 ? d.add_days(1) : date())});
        }
    }
    for (bench::batch_writer* w : {&heads, &paths, &hq, &dayrows, &status})
        w->flush();
    return {heads.total, paths.total, dayrows.total, status.total};
}


}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double scale = qEnvironmentVariableIsSet("HQ_DESKLISTS_SCALE") ? qEnvironmentVariable("HQ_DESKLISTS_SCALE").toDouble() : 1.0;
    const int days = std::max(60, int(3 * 365 * scale));
    const int rounds = 9;
    house_fixture h;
    auto t0 = std::chrono::steady_clock::now();
    h.hold_rows();
    const built hotel = build(h, QStringLiteral("001"), {400, 2, std::max(5, int(100 * scale)), days, 4, 13, true});
    const built hostel = build(h, QStringLiteral("002"), {60, 7, std::max(2, int(30 * scale)), days, 2, 5, false});
    h.release_rows();
    std::printf("hotel: 400 rooms, %lld reservations, %lld paths, %lld day rows, %lld room-status rows\n", hotel.heads, hotel.paths,
                hotel.days, hotel.status);
    std::printf("hostel: 60 rooms, 420 beds, %lld reservations, %lld paths, %lld day rows, %lld room-status rows\n", hostel.heads,
                hostel.paths, hostel.days, hostel.status);
    std::printf("built in %.1f s\n", bench::ms_since(t0) / 1000);

    const date first = data_first.add_days(days * 2 / 3);
    struct bench_case {
        const char* name;
        engines::desklists::list_kind kind;
        QString firm;
        int nights;
        bool per_room;
        bool colours = true;
    };
    using engines::desklists::list_kind;
    const bench_case cases[] = {
        {"arrivals 1 night", list_kind::arrivals, QStringLiteral("001"), 1, false},
        {"arrivals 1 night per room", list_kind::arrivals, QStringLiteral("001"), 1, true},
        {"arrivals 31 nights", list_kind::arrivals, QStringLiteral("001"), 31, false},
        {"arrivals 31 nights per room", list_kind::arrivals, QStringLiteral("001"), 31, true},
        {"arrivals 31 nights without colours", list_kind::arrivals, QStringLiteral("001"), 31, false, false},
        {"departures 1 night", list_kind::departures, QStringLiteral("001"), 1, false},
        {"departures 31 nights", list_kind::departures, QStringLiteral("001"), 31, false},
        {"departures 31 nights per room", list_kind::departures, QStringLiteral("001"), 31, true},
        {"in house 31 nights", list_kind::in_house, QStringLiteral("001"), 31, false},
        {"hostel arrivals 31 nights per room", list_kind::arrivals, QStringLiteral("002"), 31, true},
        {"hostel in house 31 nights", list_kind::in_house, QStringLiteral("002"), 31, false},
    };
    // A case's list as the desk sets it up, with the housekeeping colours, filled in `s`.
    struct desk_list {
        std::unique_ptr<engines::desklists::stay_list> list;
        engines::desklists::housekeeping_board board;
        engines::desklists::fill_input in;
        db::session& s;
        desk_list(db::session& s_, const bench_case& c, const QString& org, date first) : board(s_, nullptr), s(s_)
        {
            if (c.kind == list_kind::arrivals)
                list = std::make_unique<engines::desklists::arrivals_list>();
            else if (c.kind == list_kind::departures)
                list = std::make_unique<engines::desklists::departures_list>();
            else
                list = std::make_unique<engines::desklists::in_house_list>();
            list->type_st = QStringLiteral("A");
            list->style = c.per_room ? QStringLiteral("Y") : QString();
            in.house = framework::house_key(org, c.firm);
            in.first = first;
            in.end = first.add_days(c.nights);
            in.today = first;
            in.now_hhmm = 1200;
            in.checkin_per_room = c.per_room;
            if (c.kind != list_kind::departures && c.colours) {
                list->housekeep = QStringLiteral("Page5");
                list->housekeeping_prepare = [this] { board.fill({in.house, in.first, in.checkin_per_room}); };
                list->housekeeping_colour = [this](const QString& room) { return board.colour_of(room); };
            }
        }
        void fill()
        {
            list->cfrom = true;
            list->crefresh = true;
            list->fillgrid(s, in);
        }
    };
    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(h.installation());
        for (const bench_case& c : cases)
            desk_list(earlier, c, h.org(), first).fill();
    }
    const QString file = QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db"));
    bench::lists_floor floor(file, h.org());
    bench::board_floor hotel_board(file, h.org(), QStringLiteral("001")), hostel_board(file, h.org(), QStringLiteral("002"));
    for (const bench_case& c : cases) {
        desk_list d(h.session(), c, h.org(), first);
        const std::unique_ptr<engines::desklists::stay_list>& list = d.list;
        const bool colours = c.kind != list_kind::departures && c.colours;
        bench::board_floor& board = c.firm == QStringLiteral("001") ? hotel_board : hostel_board;
        const auto fill = [&] { d.fill(); };
        const bench::list_of kind = c.kind == list_kind::arrivals ? bench::list_of::arrivals
                                    : c.kind == list_kind::departures ? bench::list_of::departures : bench::list_of::in_house;
        const bool dated = kind != bench::list_of::in_house;
        const long long a = dated ? xbase::datetime::from_parts(first).seconds() : first.add_days(-1).jdn();
        const long long b = dated ? xbase::datetime::from_parts(first.add_days(c.nights)).seconds() : first.add_days(c.nights - 1).jdn();
        fill();
        {
            // The floor makes the list's rows: the same names, room columns and marks in the same order.
            bench::answer code;
            for (int k : list->order_rows()) {
                const engines::desklists::stay_row& l = list->rows()[size_t(k)];
                code.row(l.text, l.rooms, l.path, l.connecting == u"X" ? 1 : 0);
            }
            floor.read(kind, c.firm, a, b, c.per_room);
            bench::expect_same(c.name, code, floor.shown());
        }
        if (colours) {
            // and the board's newest problem reports, open and solved, as its rows show them
            std::map<QByteArray, QByteArray> shown;
            for (const engines::desklists::board_row& row : d.board.rows())
                if (row.problem)
                    shown[row.room.trimmed().toUtf8()] = QByteArray(row.solved ? "1" : "0") + '|' + row.probtype.toUtf8() + '|' + row.descript.toUtf8();
            bench::answer code;
            for (const auto& [room, line] : shown)
                code.row(room, line);
            bench::expect_same((QByteArray(c.name) + ", the board's problem reports").constData(), code, board.problems(first.to_qdate()));
        }
        long long board_rows = 0;
        const auto r = bench::interleave(rounds, fill, [&] {
            floor.read(kind, c.firm, a, b, c.per_room);
            if (colours) {
                board.read(first.to_qdate());
                board_rows = board.rows;
            }
        });
        std::printf("%s: list %.1f ms, floor %.1f ms, ratio %.2f%s (rows %zu, floor rows %lld%s, statements %d)%s\n", c.name, r.code,
                    r.floor, r.ratio, c.nights == 31 && c.kind == list_kind::arrivals && r.code > 300 ? "  (over 300 ms)" : "",
                    list->rows().size(), floor.rows + board_rows, colours ? " with the board's" : "", list->statements(), "");
    }
    return 0;
}
