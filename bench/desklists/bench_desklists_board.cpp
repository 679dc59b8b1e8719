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
//   three colour rules and every row's colour evaluated; floor: its eight grouped statements
//   alone, raw sqlite3 on the same file, statements prepared once, every column looked at.
//   Goal: ratio 2, under 150 ms for the hotel.
//
// Output:  <case>: board <ms> ms, floor <ms> ms, ratio <r>   and rows and statements per fill.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QDir>

#include "engines/housekeeping_board.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "bench_writer.h"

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

// The board's eight grouped statements on the file, as the store runs them: dates as their
// day numbers, date-times as seconds.
class floor_reader {
public:
    floor_reader(const QString& file, const QString& org, const QString& firm) : db_(file), org_(org.toUtf8()), firm_(firm.toUtf8())
    {
        const QByteArray joins = " FROM s_reser_p p JOIN s_reser h ON h._del = 0 AND h.org = p.org AND h.firm = p.firm AND h.ident = p.ident"
                                 " JOIN s_reser_hq hq ON hq._del = 0 AND hq.org = p.org AND hq.firm = p.firm AND hq.ident = p.ident"
                                 " AND hq.position = p.position"
                                 " WHERE h._del = 0 AND h.org = ?1 AND h.firm = ?2 AND h.departure >= ?8 AND p._del = 0 AND p.org = ?1 AND p.firm = ?2"
                                 " AND h.regcode LIKE '2%'";
        const auto add = [&](const QByteArray& sql, int kind) { st_.push_back({db_.prepare(sql.constData()), kind}); };
        add("SELECT hq.room, MIN(p.arrival)" + joins + " AND p.arrival >= ?3 AND p.arrival < ?4 GROUP BY hq.room", 10);
        add("SELECT hq.room, SUM(hq.beds), SUM(CASE WHEN p.checkio = '1' THEN hq.beds ELSE 0 END), MAX(SUBSTR(hq.match1r, 58, 3))" +
                joins + " AND p.arrival >= ?3 AND p.arrival < ?4 GROUP BY hq.room", 1);
        add("SELECT hq.room, SUM(hq.beds), SUM(CASE WHEN p.checkio = '8' THEN hq.beds ELSE 0 END)" + joins +
                " AND p.departure >= ?3 AND p.departure < ?4 GROUP BY hq.room", 1);
        add("SELECT hq.room, SUM(hq.beds) FROM s_reser_d rd"
            " JOIN s_reser_p p ON p._del = 0 AND p.org = rd.org AND p.firm = rd.firm AND p.ident = rd.ident AND p.position = rd.position"
            " JOIN s_reser h ON h._del = 0 AND h.org = rd.org AND h.firm = rd.firm AND h.ident = rd.ident"
            " JOIN s_reser_hq hq ON hq._del = 0 AND hq.org = rd.org AND hq.firm = rd.firm AND hq.ident = rd.ident AND hq.position = rd.position"
            " WHERE rd._del = 0 AND rd.org = ?1 AND rd.firm = ?2 AND rd.regdate = ?5 AND NOT (p.arrival >= ?3) AND h.departure >= ?3 AND h.regcode LIKE '2%'"
            " GROUP BY hq.room", 0);
        add("SELECT hq.room, MAX(p.departure)" + joins + " AND p.departure >= ?6 AND p.departure < ?4 GROUP BY hq.room", -7);
        for (const char* kind : {"C", "D", "S"})
            add(QByteArray("SELECT room, MAX(regdate) FROM s_rstatus WHERE _del = 0 AND org = ?1 AND firm = ?2 AND rstype = '") + kind +
                    "' AND regdate >= ?7 AND regdate <= ?5 GROUP BY room", 0);
    }
    long long rows = 0;
    long long read(const date& d)
    {
        long long sum = 0;
        rows = 0;
        for (auto& [st, kind] : st_) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, org_.constData(), int(org_.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, firm_.constData(), int(firm_.size()), SQLITE_STATIC);
            const int n = sqlite3_bind_parameter_count(st);
            const auto bind = [&, st = st](int i, long long v) {
                if (n >= i)
                    sqlite3_bind_int64(st, i, v);
            };
            bind(3, xbase::datetime::from_parts(d).seconds());
            bind(4, xbase::datetime::from_parts(d.add_days(kind == 10 ? 10 : 1)).seconds());
            bind(5, d.jdn());
            bind(6, xbase::datetime::from_parts(d.add_days(-7)).seconds());
            bind(7, d.add_days(-7).jdn());
            bind(8, xbase::datetime::from_parts(d.add_days(kind == -7 ? -7 : 0)).seconds());
            const auto t0 = std::chrono::steady_clock::now();
            sum += bench::raw_db::read_all(st, rows);
            if (qEnvironmentVariableIsSet("HQ_DESKLISTS_EACH"))
                std::printf("  statement %s: %.1f ms\n", sqlite3_sql(st), ms_since(t0));
        }
        if (qEnvironmentVariableIsSet("HQ_DESKLISTS_EACH") && !planned_) {
            planned_ = true;
            long long ignored = 0;
            std::printf("  statistics rows: %lld\n", bench::raw_db::read_all(db_.prepare("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), ignored));
            for (auto& [st, kind] : st_)
                db_.print_plan(sqlite3_sql(st));
        }
        return sum;
    }

private:
    bench::raw_db db_;
    QByteArray org_, firm_;
    std::vector<std::pair<sqlite3_stmt*, int>> st_;
    bool planned_ = false;
};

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
        engines::housekeeping_board b(earlier, &n);
        b.fill({h.org(), h.firm(), day, false});
    }
    floor_reader floor(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org(), h.firm());
    engines::housekeeping_board board(h.session(), &h.config());
    long long colours = 0;
    const auto fill = [&] {
        board.fill({h.org(), h.firm(), day, false});
        for (const engines::board_row& r : board.rows())
            colours += board.colour(r);
    };
    fill();
    floor.read(day);
    const bench::comparison c = bench::interleave(15, fill, [&] { floor.read(day); });
    std::printf("%s: board %.1f ms, floor %.1f ms, ratio %.2f%s\n", name, c.code, c.floor, c.ratio,
                goal_ms > 0 && c.code > goal_ms ? "  (over the goal)" : "");
    std::printf("%s: rows per fill %zu, statements per fill %d (floor: 8 statements, %lld rows), colours %lld\n", name,
                board.rows().size(), board.statements(), floor.rows, colours);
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
