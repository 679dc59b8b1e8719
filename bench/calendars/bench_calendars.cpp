// bench_calendars: the calendars on an organisation of 20 houses of 400 rooms each (four room
// types), 500,000 day rows over the year (HQ_CALENDARS_SCALE=0.1 makes a tenth), 2,000
// articles (100 a house) with a dated price every 30 days, made through the table layer.
//
// Cases, each in interleaved rounds against its floor, median of the per-round ratios:
// - free beds one house / all houses: the free-bed page's rows of 31 days (engines::
//   calendar_days::free_beds) against the raw count of the same figures (free_count_floor.cpp:
//   the room groups, closings, per-night totals and allotments in one read transaction), for
//   one house and for the 20 houses in turn; every house's figures compared first; cold
//   (another desk's commit to the file after each side) and warm.
// - prices one house / all houses: the daily price grid's rows of 31 days (engines::
//   day_prices::rows, the articles of its code list) against sqlite3 on the same file
//   (day_prices_floor.cpp): one prepared read of each article's dated prices and the price in
//   force per day in memory, all of a fill's reads under one read transaction; one calendar
//   for the fill's houses, as the page's loop over the houses has.
// - meal plan: the meal plan's rows of 31 days of house 001, 2,000 board rows a day with
//   breakfast and dinner slots (engines::calendars::meal_plan::rows, a row per reservation and meal
//   type, a sum per day and the window's total) against sqlite3 (meal_plan_floor.cpp): the
//   window's board rows and the heads of their reservations (joined to their guests) in two
//   reads under one read transaction, summed in memory the same way.
// - board rows: the price plan's "*BR" row (the second meal of the board rows that meet
//   a condition, run in the evaluator on each row) over the same 2,000 board rows a day
//   against sqlite3 summing the same rows with the condition in SQL (board_rows_floor.cpp).
// - price edit: one day's price typed (the day, the restoring next day and the log, under the
//   house-and-article lock) against the same rows written raw (price_edit_floor.cpp): sqlite3,
//   one transaction of the price in force read, an UPDATE or INSERT of the day, an INSERT of
//   the next day and of the log row; both sides' rows of one edit compared first. The code is
//   given the cell's text as the grid shows it (read between the rounds, untimed).
// Goals: ratio 2 (the edit 1.5); one house under 150 ms, all houses under 2 s, an edit under
// 50 ms.
//
// Output:  <case>: code <ms> ms, floor <ms> ms, ratio <r>   and the statements per fill (the
// code's and the floor's). HQ_BENCH_LOOPS=n only fills the free-bed pages n times (for a profiler;
// HQ_BENCH_COLD: another desk's commit before each fill);
// with HQ_BENCH_PART=prices the price grids of all houses, =meal the meal plan, =edit the price edits.
#include <chrono>
#include <cstdio>
#include <array>
#include <functional>
#include <random>

#include <QCoreApplication>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "board_rows_floor.h"
#include "day_prices_floor.h"
#include "meal_plan_floor.h"
#include "price_edit_floor.h"
#include "bench_statements.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "freebeds/free_count_floor.h"
#include "engines/calendars/calendar_days.h"
#include "engines/calendars/day_prices.h"
#include "engines/calendars/meal_plan.h"
#include "engines/calendars/price_plan.h"
#include "engines/common/dated_values.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

QString t(const char* s) { return QString::fromLatin1(s); }

const date year_first = ymd(2030, 1, 1);
const date window_first = ymd(2030, 6, 1);
constexpr int houses = 20, rooms_per_house = 400, articles_per_house = 100;
// Board rows of house 001 on each day of the window (and the week before it).
constexpr int board_rows_a_day = 2000;

QString firm_of(int h) { return QStringLiteral("%1").arg(h + 1, 3, 10, QChar(u'0')); }

void build(house_fixture& h, double scale)
{
    std::mt19937 rng(2030);
    std::uniform_int_distribution<int> len(1, 7), day(0, 358), beds(1, 4), room(0, rooms_per_house - 1);
    bench::batch_writer rooms(h, t("s_room"), {"org", "firm", "room", "bed", "rt", "rtype"});
    bench::batch_writer days(h, t("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "quota", "reg", "regcode", "beds",
                                                  "number", "rt1", "rt2", "rt3", "rt4"});
    bench::batch_writer articles(h, t("s_article"), {"org", "firm", "article", "artd1"});
    bench::batch_writer prices(h, t("s_pricelist"), {"org", "firm", "article", "pricedate", "pricea", "pricec"});
    const long long day_rows = (long long)(500000 * scale);
    long long n = 0;
    for (int f = 0; f < houses; ++f) {
        const QString firm = firm_of(f);
        h.house_of(h.org(), firm);
        for (int r = 0; r < rooms_per_house; ++r) {
            const int rt = r % 4 + 1;
            rooms.add({h.org(), firm, QStringLiteral("%1").arg(100 + r), value(decimal(rt == 1 ? 8 : 2)), value(decimal(rt)),
                       QString::number(rt)});
        }
        for (int a = 0; a < articles_per_house; ++a) {
            const QString art = QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0'));
            articles.add({h.org(), firm, art, QStringLiteral("Article %1").arg(a)});
            for (date d = year_first; d < year_first.add_days(365); d = d.add_days(30))
                prices.add({h.org(), firm, art, d, value(decimal(10 + (a + int(d - year_first)) % 50)), t("EUR ")});
        }
        // the house's share of the day rows: stays of one to seven nights
        for (long long k = 0; k < day_rows / houses;) {
            const QString ident = xbase::padr(QStringLiteral("%1R%2").arg(firm).arg(++n, 8, 10, QChar(u'0')), 17);
            const int l = len(rng), b = beds(rng), rt = room(rng) % 4 + 1;
            const date a = year_first.add_days(day(rng));
            for (int i = 0; i < l && k < day_rows / houses; ++i, ++k)
                days.add({h.org(), firm, ident, value(decimal(1)), a.add_days(i), t("1"), QString::number(n), t("21"),
                          value(decimal(b)), value(decimal(b)), value(decimal(rt == 1 ? b : 0)), value(decimal(rt == 2 ? 1 : 0)),
                          value(decimal(rt == 3 ? 1 : 0)), value(decimal(rt == 4 ? 1 : 0))});
        }
    }
    for (bench::batch_writer* w : {&rooms, &days, &articles, &prices})
        w->flush();
    for (int a = 0; a < articles_per_house; ++a)
        h.code(t("priceprod2"), QString::number(a + 1), QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')));
    h.code(t("prseclevel"), t("1"), t("deny:nobody"));
    for (int rt = 1; rt <= 4; ++rt)
        h.code(t("rtype"), QString::number(rt), rt == 1 ? t("        B 08") : QString(), QStringLiteral("Type %1").arg(rt));
    std::printf("data: %d houses, %lld rooms, %lld day rows, %lld articles, %lld dated prices\n", houses, rooms.total, days.total,
                articles.total, prices.total);
}

// House 001's board rows around the window: stays of one to seven nights, about
// board_rows_a_day rows a day, breakfast for every guest and dinner (vegetarian for one
// stay in five) for those with half board; with their reservation heads.
void build_board(house_fixture& h, double scale)
{
    bench::batch_writer heads(h, t("s_reser"), {"org", "firm", "ident", "reg", "match1", "guest_g"});
    bench::batch_writer board(h, t("s_reser_bo"), {"org", "firm", "ident", "pos", "regdate", "position", "boardtype", "quantity",
                                                    "number", "type1", "quantity1", "type2", "quantity2"});
    const int span = 39;  // the week before the window and its 32 days
    const int stays = int(board_rows_a_day * span / 4 * scale);
    for (int k = 0; k < stays; ++k) {
        const QString ident = xbase::padr(QStringLiteral("001B%1").arg(k, 8, 10, QChar(u'0')), 17);
        const int nights = 1 + k % 7, persons = 1 + k % 4;
        const date arrival = window_first.add_days(-7 + int((k * 7919LL) % span));
        heads.add({h.org(), t("001"), ident, QString::number(k), QStringLiteral("GUEST %1").arg(k % 997), QString()});
        const bool half = k % 3 != 0;
        for (int i = 0; i < nights; ++i)
            board.add({h.org(), t("001"), ident, value(decimal(1)), arrival.add_days(i), t("0001"), half ? t("HB") : t("BB"),
                       value(decimal(persons)), value(decimal(persons)), t("BRK"), value(decimal(persons)),
                       half ? (k % 5 == 0 ? t("VEG") : t("DIN")) : QString(), value(decimal(half ? persons : 0))});
    }
    heads.flush();
    board.flush();
    std::printf("board: %lld stays, %lld board rows\n", heads.total, board.total);
}

void print(const char* name, const bench::comparison& c, double goal_ms, const char* extra = "")
{
    std::printf("%s: code %.1f ms, floor %.1f ms, ratio %.2f%s%s\n", name, c.code, c.floor, c.ratio,
                goal_ms > 0 && c.code > goal_ms ? "  (over the goal)" : "", extra);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    const double scale = qEnvironmentVariableIsSet("HQ_CALENDARS_SCALE") ? qEnvironmentVariable("HQ_CALENDARS_SCALE").toDouble() : 1.0;
    house_fixture h;
    const auto t0 = std::chrono::steady_clock::now();
    build(h, scale);
    build_board(h, scale);
    std::printf("built in %.1f s\n", bench::ms_since(t0) / 1000);
    h.open_cursors();
    db::session& s = h.session();
    nelv& n = h.config();
    long long sink = 0;

    // --- free beds ---------------------------------------------------------------------
    // one calendar for the fill's houses, as the page's loop over the houses has
    const auto page_fill = [&](int count) {
        engines::calendars::calendar_days d(s, &n, window_first, 31, QString());
        for (int f = 0; f < count; ++f)
            for (const auto& r : d.free_beds({h.org(), firm_of(f)}, t("House")))
                sink += r.day[0].size();
    };
    // the floor: the raw free counts of each house's window (free_count_floor.cpp), type 1 counted
    // in beds as its code says
    bench::raw_stay_counts raw_counts(h.installation()->database_file(t("hqvar")), {true, false, false, false, false, false, false, false});
    const auto raw_request = [&](int f) {
        bench::raw_request r;
        r.org = h.org().toLatin1();
        r.firm = firm_of(f).toLatin1();
        r.ident = QByteArray(17, ' ');
        r.guest = QByteArray(10, ' ');
        r.first = window_first.jdn();
        r.nights = 31;
        return r;
    };
    const auto raw_free_fill = [&](int count) {
        for (int f = 0; f < count; ++f)
            sink += (long long)raw_counts.count(raw_request(f)).free.size();
    };
    // the page's figures against the floor's: the house's free beds, each room type's free
    // units (type 1: beds and rooms of eight beds)
    const auto round_whole = [](long long thousandths) { return thousandths >= 0 ? (thousandths + 500) / 1000 : -((-thousandths + 500) / 1000); };
    for (int f = 0; f < houses; ++f) {
        bench::answer by_code, by_floor;
        engines::calendars::calendar_days d(s, &n, window_first, 31, QString());
        for (const auto& r : d.free_beds({h.org(), firm_of(f)}, t("House"))) {
            QByteArray line;
            for (int k = 0; k < 31; ++k)
                line += r.day[size_t(k)].toUtf8() + '|';
            by_code.line(line);
        }
        const bench::raw_figures raw = raw_counts.count(raw_request(f));
        QByteArray house;
        for (int k = 0; k < 31; ++k)
            house += QByteArray::number(round_whole(raw.free[size_t(k)])) + '|';
        by_floor.line(house);
        for (int type = 0; type < 4; ++type) {
            QByteArray line;
            for (int k = 0; k < 31; ++k) {
                const long long v = round_whole(raw.types[size_t(k) * bench::raw_stay_counts::types + size_t(type)] - 499);
                line += QByteArray::number(v);
                if (type == 0)
                    line += " / " + QByteArray::number(v / 8 - (v % 8 != 0 && v < 0 ? 1 : 0));
                line += '|';
            }
            by_floor.line(line);
        }
        bench::expect_same("free beds", by_code, by_floor);
    }
    page_fill(1);
    raw_free_fill(1);
    // one case's fills alone, for a profiler
    const int loops = qEnvironmentVariableIntValue("HQ_BENCH_LOOPS");
    const QByteArray part = qgetenv("HQ_BENCH_PART");
    // The fill keeps the house row's seek and the rooms' change count while the file stands:
    // cold, another desk's commit after each side (with HQ_BENCH_LOOPS and HQ_BENCH_COLD,
    // before each fill); warm, the same window on unchanged data.
    bench::other_desk desk(h.installation()->database_file(t("hqvar")));
    const auto other_commit = [&] { desk.commit(); };
    const bool cold_loops = qEnvironmentVariableIsSet("HQ_BENCH_COLD");
    const auto loops_of = [&](const char* name, const std::function<void()>& fill) {
        if (loops == 0 || part != name)
            return false;
        for (int i = 0; i < loops; ++i) {
            if (cold_loops)
                other_commit();
            fill();
        }
        return true;
    };
    if (loops_of("", [&] { page_fill(houses); }))
        return 0;
    print("free beds one house, cold", bench::interleave(9, [&] { page_fill(1); }, [&] { raw_free_fill(1); }, other_commit), 150);
    print("free beds one house, warm", bench::interleave(9, [&] { page_fill(1); }, [&] { raw_free_fill(1); }), 150);
    print("free beds all houses, cold", bench::interleave(5, [&] { page_fill(houses); }, [&] { raw_free_fill(houses); }, other_commit), 2000);
    print("free beds all houses, warm", bench::interleave(5, [&] { page_fill(houses); }, [&] { raw_free_fill(houses); }), 2000);
    const auto statements = [&](const std::function<void()>& fill) {
        bench::statement_counter count(s);
        fill();
        return count.n;
    };
    {
        const long long one = statements([&] { page_fill(1); }), all = statements([&] { page_fill(houses); });
        other_commit();
        const long long one_cold = statements([&] { page_fill(1); });
        other_commit();
        const long long all_cold = statements([&] { page_fill(houses); });
        std::printf("free beds statements per fill: one house %lld, all houses %lld; cold %lld, %lld (the floor: 4 a house, and the room "
                    "groups once)\n",
                    one, all, one_cold, all_cold);
    }

    // --- prices --------------------------------------------------------------------------
    // one calendar for the fill's houses, as the page's loop over the houses has
    const auto grid_fill = [&](int count) {
        engines::calendars::calendar_days d(s, &n, window_first, 31, QString());
        for (int f = 0; f < count; ++f) {
            engines::calendars::day_prices p(s, &n, framework::g());
            for (const auto& r : p.rows(d, framework::house_key(h.org(), firm_of(f)), t("House")))
                sink += r.day[30].size();
        }
    };
    // the floor: each listed article's dated prices read once, the days' prices in memory, one
    // read transaction a fill (day_prices_floor.cpp)
    const long long first_jdn = window_first.jdn();
    bench::day_prices_floor raw_prices(h.installation()->database_file(t("hqvar")), articles_per_house, first_jdn, 31);
    std::vector<QByteArray> firms;
    for (int f = 0; f < houses; ++f)
        firms.push_back(firm_of(f).toLatin1());
    const std::vector<QByteArray> first_firm(firms.begin(), firms.begin() + 1);
    const QByteArray org = h.org().toLatin1();
    const auto raw_fill = [&](int count) { sink += raw_prices.fill(org, count == 1 ? first_firm : firms); };
    // the grid's prices against the floor's, each house's listed articles day by day
    for (int f = 0; f < houses; ++f) {
        bench::answer by_code;
        engines::calendars::calendar_days d(s, &n, window_first, 31, QString());
        engines::calendars::day_prices p(s, &n, framework::g());
        for (const auto& r : p.rows(d, framework::house_key(h.org(), firm_of(f)), t("House"))) {
            QByteArray line;
            for (int k = 0; k < 31; ++k)
                line += r.day[size_t(k)].toUtf8() + '|';
            by_code.line(line);
        }
        // the grid lists the articles in the code list's order (by code text), the floor by article
        bench::expect_same("prices", by_code.sorted(), raw_prices.rows(org, firms[size_t(f)]).sorted());
    }
    grid_fill(1);
    raw_fill(1);
    if (loops_of("prices", [&] { grid_fill(houses); }))
        return 0;
    {
        // the code list's walk alone, and the dated prices alone
        const double walk = bench::ms([&] {
            for (const QString& control : n.code_list_controls(t("priceprod2")))
                sink += control.size();
        });
        const double lookups = bench::ms([&] {
            engines::common::dated_values::memo m(s);
            QStringList listed;
            for (int a = 0; a < articles_per_house; ++a)
                listed << xbase::padr(QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')), 8);
            m.read_ahead(framework::house_key(h.org(), t("001")), listed);
            for (const QString& a : listed) {
                const auto& rows = m.prices_of(framework::house_key(h.org(), t("001")), a);
                for (int k = 0; k < 31; ++k)
                    sink += engines::common::dated_values::memo::in_force(rows, window_first.add_days(k)).has_value();
            }
        });
        std::printf("prices one house: of it the code list's walk %.1f ms, the dated prices %.1f ms\n", walk, lookups);
    }
    print("prices one house", bench::interleave(9, [&] { grid_fill(1); }, [&] { raw_fill(1); }), 150);
    print("prices all houses", bench::interleave(5, [&] { grid_fill(houses); }, [&] { raw_fill(houses); }), 2000);
    {
        const long long one = statements([&] { grid_fill(1); }), all = statements([&] { grid_fill(houses); });
        std::printf("prices statements per fill: one house %lld, all houses %lld (floor: 2 an article, %d a house)\n", one, all,
                    2 * articles_per_house);
    }

    // --- meal plan ----------------------------------------------------------------------
    const auto meal_fill = [&] {
        const auto rows = engines::calendars::meal_plan::rows(s, &n, framework::house_key(h.org(), t("001")), window_first, 31, engines::calendars::meal_plan::options{});
        sink += rows.size();
    };
    // the floor's two reads under one read transaction, as the plan's (meal_plan_floor.cpp); its
    // total of each meal slot kept for the check
    bench::meal_plan_floor raw_meals(h.installation()->database_file(t("hqvar")), h.installation()->database_file(t("hqshared")));
    std::array<long long, 6> meal_total{};
    const auto raw_meal = [&] { meal_total = raw_meals.fill(org, "001", first_jdn, first_jdn + 31); };
    // the plan's reservation rows summed against the floor's totals, slot by slot
    {
        std::array<long long, 6> by_code{};
        for (const auto& r : engines::calendars::meal_plan::rows(s, &n, framework::house_key(h.org(), t("001")), window_first, 31, engines::calendars::meal_plan::options{}))
            if (r.reservation())
                for (size_t k = 0; k < 6; ++k)
                    by_code[k] += r.quantity[k];
        raw_meal();
        bench::answer code_sums, floor_sums;
        for (size_t k = 0; k < 6; ++k) {
            code_sums.row((long long)k, by_code[k]);
            floor_sums.row((long long)k, meal_total[k]);
        }
        if (by_code == std::array<long long, 6>{})
            qFatal("meal plan: no meals in the window to compare");
        bench::expect_same("meal plan", code_sums, floor_sums);
    }
    meal_fill();
    raw_meal();
    if (loops_of("meal", meal_fill))
        return 0;
    print("meal plan one house", bench::interleave(9, meal_fill, raw_meal), 150);
    std::printf("meal plan statements per fill: %lld (floor: 2); rows made: %zu\n", statements(meal_fill),
                engines::calendars::meal_plan::rows(s, &n, framework::house_key(h.org(), t("001")), window_first, 31, engines::calendars::meal_plan::options{}).size());

    // --- board rows -----------------------------------------------------------------------
    h.code(t("priceprod"), t("1"), t("*BR") + QString(12, u' ') + t("AND type2 = 'VEG'"), t("Vegetarian dinners"));
    const auto plan_fill = [&] {
        engines::calendars::calendar_days d(s, &n, window_first, 31, QString());
        engines::calendars::price_plan plan(s, &n, framework::g());
        for (const auto& r : plan.rows(d, {h.org(), t("001")}, QString(), window_first))
            sink += r.day[3].size();
    };
    // the floor: the condition in SQL, the days summed in memory (board_rows_floor.cpp)
    bench::board_rows_floor raw_board(h.installation()->database_file(t("hqvar")));
    const auto raw_plan = [&] { sink += raw_board.fill(org, "001", first_jdn, 31); };
    // the plan's "*BR" row against the floor's sums, day by day (the plan's other rows show
    // nothing in this house)
    {
        bench::answer by_code;
        engines::calendars::calendar_days d(s, &n, window_first, 31, QString());
        engines::calendars::price_plan plan(s, &n, framework::g());
        for (const auto& r : plan.rows(d, {h.org(), t("001")}, QString(), window_first)) {
            QByteArray line;
            bool shown = false;
            for (int k = 0; k < 31; ++k) {
                line += r.day[size_t(k)].toUtf8() + '|';
                shown = shown || !r.day[size_t(k)].isEmpty();
            }
            if (shown)
                by_code.line(line);
        }
        bench::expect_same("board rows", by_code, raw_board.row(org, "001", first_jdn, 31));
    }
    plan_fill();
    raw_plan();
    print("board rows one house", bench::interleave(9, plan_fill, raw_plan), 150);
    std::printf("board rows statements per fill: %lld (floor: 1)\n", statements(plan_fill));

    // --- a price edit ----------------------------------------------------------------------
    // both sides type prices into the days of article A000 in turn, the code an even day, its
    // floor the odd day after (price_edit_floor.cpp); before the rounds, each side's edit of
    // the same day from the same rows compared (the tables and rows written, the rows read
    // back)
    framework::g().user.g_user = t("BENCH     ");
    os::clock::set(QDateTime(QDate(2030, 5, 20), QTime(9, 0)));
    engines::calendars::day_prices edit(s, &n, framework::g());
    const QString hqvar = h.installation()->database_file(t("hqvar"));
    bench::price_edit_floor raw(hqvar, "001", "001", "BENCH     ", framework::g().inst.g_currency.toUtf8(), os::clock::now_value().seconds());
    int round = 0;
    const auto shown_on = [&](const date& d) { return edit.getprice(framework::house_key(h.org(), t("001")), d, t("A000")); };
    const auto code_edit_on = [&](const date& d, const QString& shown, int price) {
        if (edit.set_price({framework::house_key(h.org(), t("001")), t("A000"), d, shown, QString::number(price), t("BENCH")}) != engines::calendars::day_prices::outcome::written)
            qFatal("price edit: not saved");
    };
    // the cell's text before a round's edit, as the grid shows it from its fill (read
    // between the rounds: the edit is given it, as the page gives its cell's)
    const auto code_day = [&] { return window_first.add_days(2 * (round % 120)); };
    QString shown = shown_on(code_day());
    const auto next_round = [&] {
        ++round;
        shown = shown_on(code_day());
    };
    const auto code_edit = [&] { code_edit_on(code_day(), shown, 100 + round); };
    const auto raw_edit = [&] { raw.edit("A000    ", window_first.add_days(2 * (round % 120) + 1).jdn(), 100 + round); };
    {
        bench::written_rows files({{"hqvar", hqvar}});
        files.appended_only("s_reser_d");
        const date d = window_first.add_days(300);
        const QString before = shown_on(d);
        const QByteArray by_code = files.written_by([&] { code_edit_on(d, before, 77); });
        const bench::answer code_rows = raw.rows("A000    ", d.jdn());
        files.undo();
        const QByteArray by_floor = files.written_by([&] { raw.edit("A000    ", d.jdn(), 77); });
        bench::expect_same("price edit, the tables written", bench::answer().line(by_code), bench::answer().line(by_floor));
        bench::expect_same("price edit, the rows", code_rows, raw.rows("A000    ", d.jdn()));
        std::printf("price edit writes %s\n", by_code.constData());
    }
    if (loops_of("edit", [&] { code_edit(), next_round(); }))
        return 0;
    // a commit each: wall, processor time and syncs of both sides
    const bench::measured_comparison m = bench::compare_measured("price edit", code_edit, raw_edit, 15, {"code", "floor"}, next_round);
    std::printf("price edit: %.1f ms against the goal of 50 ms\n", m.code.wall);
    std::printf("(checksum %lld)\n", sink + raw_meals.made());
    return 0;
}
