// bench_extras: the reservation extras' grids against the raw reads of the same rows.
//
// The house: 50 conference rooms (5 masters of 4 sub-rooms each, 25 independent rooms) with
// 20,000 bookings of 2,000 reservations spread over 400 days; 200 activities with 100,000
// bookings of other reservations spread over 500 days. Cases, each timed in interleaved
// rounds against its floor (median of the per-round ratios):
//   croom grid 1 day       the conference grid's fill for one day. Floor (croom_floor.cpp):
//                          through the sqlite3 C API the house's rooms, their sub-room links
//                          and seats, the closings, this reservation's bookings and the
//                          others' that reach the period through the period index (30 days
//                          back) joined to their heads, under one read transaction, and the
//                          grid's rows made of them; the rows (each slot's mark, text and
//                          block) compared first.
//   croom grid 31 days     the same for a period of 31 days.
//   activities day         the activities grid's fill for one day, cold (another desk's
//                          commit before each round) and warm (the house's activities kept).
//                          Floor (activities_floor.cpp): the house's activity articles, their
//                          dated prices up to the day, the day's places of other reservations
//                          through the day index and this reservation's through its key,
//                          under one read transaction, each row's booked and free places
//                          worked out; the rows compared first.
//   14-day save check      the save's check of the first 14 days of a stay (one fill a day),
//                          cold and warm as the day's fill. Floor: the articles once, the
//                          same for 14 days; the first overbooked day compared first.
// Output, one line per case:  <case>: grid <ms> ms, raw <ms> ms, ratio <r>; and the statements
// per fill.
// HQ_BENCH_ROUNDS=n runs n rounds of each case in place of 9.
#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include <QCoreApplication>

#include "activities_floor.h"
#include "croom_floor.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "engines/attractions/croom_grid.h"
#include "engines/reservation/activity_day.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;

namespace {

QString t(const char* s) { return QString::fromLatin1(s); }
const date first_day = ymd(2030, 1, 1);
const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 9;

QString room_code(int k) { return QStringLiteral("R%1").arg(k, 2, 10, QChar(u'0')); }
QString ident_of(int k) { return house_fixture::ident(QStringLiteral("X%1").arg(k)); }

void fill_house(house_fixture& h)
{
    h.house();
    h.hold_rows();
    for (int k = 0; k < 50; ++k) {
        const bool master = k < 5, sub = k >= 5 && k < 25;
        h.insert(t("s_croom"), {{t("croom"), room_code(k)}, {t("hierarchy"), master ? t("1") : sub ? t("2") : t("0")},
                                {t("croomorder"), QStringLiteral("%1").arg(k, 3, 10, QChar(u'0'))}, {t("descript"), room_code(k)}});
        if (sub)
            h.insert(t("s_croom_s"), {{t("croom"), room_code((k - 5) / 4)}, {t("croomsub"), room_code(k)}});
    }
    // 20,000 bookings: 2,000 reservations of 10 one- or two-day bookings each
    for (int b = 0; b < 20000; ++b) {
        const date p1 = first_day.add_days(b % 400);
        fixtures::row r{{t("ident"), ident_of(b / 10)}, {t("croom"), room_code((b / 400) % 50)}, {t("period1"), p1},
                        {t("period2"), p1.add_days(b % 3 == 0 ? 1 : 0)}, {t("slotstart"), t("10:00")}, {t("slotend"), t("16:00")}};
        for (int s = 1 + b % 5; s <= 8 + b % 5; ++s)
            r.push_back({QStringLiteral("own%1").arg(s, 2, 10, QChar(u'0')), t("B")});
        h.insert(t("s_reser_cr"), r);
    }
    for (int a = 0; a < 200; ++a)
        h.article(QStringLiteral("A%1").arg(a, 3, 10, QChar(u'0')),
                  {{t("activity"), t("Y")}, {t("actmax"), dec(a % 10 == 0 ? "999" : "40")}, {t("argr1"), QStringLiteral("G%1").arg(a % 7)},
                   {t("artd1"), QStringLiteral("Activity %1").arg(a)}});
    for (int b = 0; b < 100000; ++b)
        h.insert(t("s_reser_a"), {{t("ident"), ident_of(3000 + b / 50)}, {t("regdate"), first_day.add_days(b % 500)},
                                  {t("article"), QStringLiteral("A%1").arg((b / 500) % 200, 3, 10, QChar(u'0'))}, {t("number"), dec("1")}});
    h.release_rows();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::g() = {};
    framework::g().user.g_user = xbase::padr(t("ANNA"), 10);
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    house_fixture h;
    fill_house(h);
    auto inst = std::make_shared<db::installation>(h.root(), house_fixture::schema());
    db::session s(inst);
    db::cursor& cr = s.open(t("s_reser_cr"));
    cr.set_order(t("lkey"));
    cr.set_buffering(db::buffering::table);
    db::cursor& act = s.open(t("s_reser_a"));
    act.set_order(t("lkey"));
    act.set_buffering(db::buffering::table);
    const QString bounds = t(",08:00,10:00,12:00,14:00,16:00,18:00,");
    const auto boundary = [&](int k) { return bounds.section(u',', k, k); };
    const auto start_slot = [&](const QString& time) {
        for (int k = 1; k <= 6; ++k)
            if (boundary(k + 1).isEmpty() || time < boundary(k + 1))
                return k;
        return 6;
    };
    const auto end_slot = [&](const QString& time) {
        for (int k = 0; k <= 6; ++k)
            if (boundary(k + 1).isEmpty() || !(boundary(k + 1) < time))
                return k;
        return 25;
    };
    engines::attractions::croom_grid grid(s, {start_slot, end_slot});
    const engines::attractions::croom_reservation me{h.org(), h.firm(), house_fixture::ident(t("ME")), t("ME"), t("1"), dec("2"), t("TH")};
    const engines::reservation::activity_reservation mine{h.key(), house_fixture::ident(t("ME"))};
    engines::reservation::activity_day days(s);

    const QByteArray o = h.org().toUtf8(), f = h.firm().toUtf8(), me_ident = me.ident.toUtf8();
    long long sink = 0;
    const date day = first_day.add_days(200);
    const bench::compare_labels labels{"grid", "raw", 2};
    // the grid's rows of a day and of 31 days compared with the floor's (croom_floor.cpp) first
    bench::croom_floor rooms(inst->database_file(t("hqvar")), o, f, me_ident, me.seatplan.toUtf8(), start_slot, end_slot);
    const auto raw_croom = [&](const date& p1, const date& p2) { rooms.fill(p1.jdn(), p2.jdn(), 24); };
    for (const date& last : {day, day.add_days(30)}) {
        grid.fill(cr, me, {day, last, {}, {}}, 24);
        bench::answer shown;
        for (const engines::attractions::croom_row& r : grid.rows()) {
            QByteArray other, subo, sub, texts;
            for (int k = 0; k < engines::attractions::croom_slots; ++k) {
                other += r.other[size_t(k)].toLatin1();
                subo += r.subo[size_t(k)] ? '1' : '0';
                sub += QByteArray::number(r.sub[size_t(k)]);
                texts += r.match[size_t(k)].toUtf8() + ';';
            }
            shown.row(xbase::rtrim(r.croom), other, subo, sub, r.seatn, texts);
        }
        raw_croom(day, last);
        bench::expect_same(last == day ? "croom grid 1 day, the rows" : "croom grid 31 days, the rows", shown, rooms.rows());
    }
    grid.fill(cr, me, {day, day, {}, {}}, 24);
    std::printf("(croom grid of one day: %zu rows)\n", grid.rows().size());
    bench::compare("croom grid 1 day", [&] { grid.fill(cr, me, {day, day, {}, {}}, 24); }, [&] { raw_croom(day, day); }, rounds, labels);
    const bench::comparison month = bench::compare(
        "croom grid 31 days", [&] { grid.fill(cr, me, {day, day.add_days(30), {}, {}}, 24); }, [&] { raw_croom(day, day.add_days(30)); },
        rounds, labels);
    std::printf("(31-day fill %.1f ms, goal under 50 ms)\n", month.code);
    {
        const auto statements = [&](const std::function<void()>& fill) {
            bench::statement_counter count(s);
            fill();
            return count.n;
        };
        const long long one = statements([&] { grid.fill(cr, me, {day, day, {}, {}}, 24); });
        const long long month_fill = statements([&] { grid.fill(cr, me, {day, day.add_days(30), {}, {}}, 24); });
        const long long activities = statements([&] { days.fill(mine, day, act, nullptr); });
        std::printf("(statements per fill: croom grid 1 day %lld, 31 days %lld, activities day %lld; floor 6, 6, 4)\n", one, month_fill,
                    activities);
    }
    // the activities: every row of the day and the check's first overbooked day compared
    // with the floor's (activities_floor.cpp) first
    bench::activities_floor activities(inst->database_file(t("hqvar")), o, f, me_ident);
    {
        days.fill(mine, day, act, nullptr);
        bench::answer shown;
        for (const engines::reservation::activity_row& r : days.rows())
            shown.row(xbase::rtrim(r.article), xbase::rtrim(r.argr1), r.abooked, r.aavail,
                      static_cast<long long>((r.pricea * xbase::decimal(100)).round(0).to_int()), r.own_places());
        activities.day(day.jdn());
        bench::expect_same("activities day, the rows", shown, activities.rows());
        const date over = days.first_overbooked(mine, day, 20, act, nullptr);
        bench::expect_same("14-day save check, the day", bench::answer().row(over.empty() ? 0LL : static_cast<long long>(over.jdn())),
                           bench::answer().row(activities.first_overbooked(day.jdn())));
        std::printf("(activities of one day: %zu rows)\n", days.rows().size());
    }
    // the fill keeps the house's activities while their file stays as it was: cold, another
    // desk's commit before each round
    bench::other_desk desk(inst->database_file(t("hqvar")));
    bench::compare("activities day, cold", [&] { days.fill(mine, day, act, nullptr); }, [&] { activities.day(day.jdn()); }, rounds, labels,
                   [&] { desk.commit(); });
    bench::compare("activities day, warm", [&] { days.fill(mine, day, act, nullptr); }, [&] { activities.day(day.jdn()); }, rounds, labels);
    // the check reads the activities once, as the floor does, unless their file stands since
    // the last fill: cold and warm as the day's fill
    const auto check = [&] { sink += days.first_overbooked(mine, day, 20, act, nullptr).jdn(); };
    const auto raw_check = [&] { sink += activities.first_overbooked(day.jdn()); };
    bench::compare("14-day save check, cold", check, raw_check, rounds, labels, [&] { desk.commit(); });
    bench::compare("14-day save check, warm", check, raw_check, rounds, labels);
    std::printf("(checksum %lld)\n", sink % 1000);
    return 0;
}
