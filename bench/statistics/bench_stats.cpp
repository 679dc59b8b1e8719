// bench_stats: the statistics engines on a hotel of 400 rooms with three years of stays:
// 80,000 paths of 60,000 reservations (about 400,000 day rows), 100,000 guests, journal lines
// (HQ_STATS_LINES, default 3,000,000: the goal's size), activity bookings (HQ_STATS_ACTIVITIES,
// default 100,000) and pick-up rows (HQ_STATS_PICKUP, default 2,000,000); the variables make
// the smaller houses of a quick run.
//
// Cases, in interleaved rounds against the floor (stats_floor.cpp: the raw sqlite3 statement of
// the same sums, prepared once), median of the per-round ratios; each case compares the floor's
// figures with the code's first (the sums, the new bookings' amounts, the rows selected, the
// overnights and the revenue) and ends the program when they differ:
// - read01 31 / 366: stat_occupancy::read01 against one raw SUM over the same join.
// - join 05 / 10 / 12 / 20 / 22 / 50 / 60: guest_selection::run into w_query (DISTINCT, the
//   "_a" names) against the raw SELECT DISTINCT of the same columns, in the same reading order,
//   into a temporary table; the rows and the columns compared first
//   (HQ_STATS_PLAN=1 prints the floor's query plan and those of the statements the selection
//   sends, as its connection plans them).
// - pickup 72 / 74: pickup_stats::rows over 31 booking days against the raw grouped read of
//   each year over the three classes.
// - price data: price_data::days of one year against the raw SQL of both groupings.
//
// Output:  <case>: code <ms> ms, raw <ms> ms, ratio <r>, rows <n>
// Goal: ratio 1.5 throughout.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include <QCoreApplication>
#include <QDir>

#include "bench_raw.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "stats_floor.h"
#include "engines/prices/price_data.h"
#include "engines/statistics/guest_selection.h"
#include "engines/statistics/pickup_stats.h"
#include "engines/statistics/stat_occupancy.h"
#include "fixtures/house_fixture.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

// The years 2029 to 2031 hold no leap day, so 1095 days end on 31 December 2031. The dates of the
// read01, pickup and join cases are counted from data_first and move with it, while the price data
// case names 2030 itself and does not.
const date data_first = ymd(2029, 1, 1);
const int data_days = 1095;

// An unset variable, a text that is no number, zero and a negative value give the fallback, so
// setting a size to 0 builds the default house and not an empty table.
int env(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// Writes the guests, then makes one pass over the reservations in which each one's head,
// activities, paths, day rows, journal lines and pick-up rows are made together. `lines` and
// `pickups` are caps: once one is reached, later reservations get no more rows of that kind.
// `activities` is met exactly.
void build(house_fixture& h, int lines, int pickups, int activities)
{
    h.house();
    bench::batch_writer guests(h, QStringLiteral("s_guest"), {"org", "firm", "guest", "guestcode", "name1"});
    const int customers = 100000;
    // Two guests in three carry VIP, the code the price data case passes in its settings, and
    // every third one STD, so both kinds occur among the stays.
    for (int g = 1; g <= customers; ++g)
        guests.add({h.org(), h.firm(), house_fixture::guest_no(g), QString::fromLatin1(g % 3 ? "VIP" : "STD"), QStringLiteral("Name%1").arg(g)});
    guests.flush();
    bench::batch_writer heads(h, QStringLiteral("s_reser"), {"org", "firm", "ident", "reg", "regcode", "st_conf", "guest_g", "guest_r", "guest_i", "arrival", "inquiry"});
    bench::batch_writer paths(h, QStringLiteral("s_reser_p"), {"org", "firm", "ident", "position", "arrival", "departure", "nights", "number"});
    bench::batch_writer days(h, QStringLiteral("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "regcode", "beds", "number", "numberbook"});
    bench::batch_writer journal(h, QStringLiteral("s_journal"), {"org", "firm", "ident", "jben_date", "account_j", "eamount", "eround"});
    bench::batch_writer acts(h, QStringLiteral("s_reser_a"), {"org", "firm", "ident", "regdate", "article", "number"});
    bench::batch_writer pickup(h, QStringLiteral("s_pickup"), {"org", "firm", "ident", "reg", "regdate", "regcode", "regnew", "jben_date", "eamount"});
    // The seed is fixed, so runs with the same standard library and the same sizes measure the
    // same rows. One generator feeds every distribution below; a draw added, removed or moved
    // changes all the rows drawn after it.
    std::mt19937 rng(2031);
    std::uniform_int_distribution<int> nights(3, 7), lead(0, 80), cust(1, customers), persons(1, 3);
    const int reservations = 60000;
    int line = 0, pick = 0, act = 0;
    // more lines than nights (about 400,000) and more pick-up rows than four a reservation
    // come as further lines of each night and further rows of each reservation
    const int lines_a_night = std::max(1, (lines + 399999) / 400000);
    // Rounded up, so that the reservations together can reach the wanted number. With 2,000,000
    // rows this gives 34 each, which would make 2,040,000; the cap in the loop stops at 2,000,000,
    // near reservation 58,824, and the last ones get none. The lines a night work alike: 3,000,000
    // gives 8, about 3,200,000 before the cap.
    const int pickups_a_reservation = std::max(4, (pickups + reservations - 1) / reservations);
    for (int n = 1; n <= reservations; ++n) {
        const QString ident = xbase::padr(QStringLiteral("R%1").arg(n, 7, 10, QChar(u'0')), 17);
        // Arrivals rise with n and are spread evenly, about 55 a day: reservation 1 arrives on day
        // 0 and reservation 60,000 on day 1094. The nights of the last ones run on past the three
        // years.
        const date a = data_first.add_days((long long)(n - 1) * data_days / reservations);
        // Every tenth reservation gets 21. The price data floor reads only the codes 22 and 24, so
        // these rows are there to be filtered out by it.
        const QString type = QString::fromLatin1(n % 10 ? "22" : "21");
        const QString customer = house_fixture::guest_no(cust(rng));
        // Three reservations in four have the same guest in guest_g, guest_r and guest_i; every
        // fourth draws another for guest_r, so the joins by guest_r and by guest_g do not simply
        // meet the same guests. The braces evaluate from left to right, which fixes the order of
        // the two draws.
        heads.add({h.org(), h.firm(), ident, xbase::padl(QString::number(n), 10), type, QStringLiteral("Y"), customer,
                   n % 4 ? customer : house_fixture::guest_no(cust(rng)), customer, xbase::datetime::from_parts(a, 14), a.add_days(-lead(rng))});
        // Spreads the bookings by a running target. With 100,000 activities the target is 1 after
        // the first reservation, 3 after the second and 5 after the third, and it equals the total
        // at the last. The product reaches 6,000,000,000, which an int cannot hold, hence the
        // cast.
        for (int k = 0; act < (long long)activities * n / reservations; ++k, ++act)
            acts.add({h.org(), h.firm(), ident, a.add_days(k), QString::fromLatin1(k % 2 ? "SPA" : "GOLF"), value(decimal(persons(rng)))});
        const int path_count = n % 3 == 0 ? 2 : 1;  // 80,000 paths
        date at = a;
        for (int p = 1; p <= path_count; ++p) {
            const int l = path_count == 2 ? 5 : nights(rng);  // about 400,000 nights in all
            const int num = persons(rng);
            // The path ends on the day after its last night, at 10 o'clock: five nights from day 0
            // depart on day 5, and the day rows below cover days 0 to 4.
            paths.add({h.org(), h.firm(), ident, value(decimal(p)), xbase::datetime::from_parts(at, 14), xbase::datetime::from_parts(at.add_days(l), 10),
                       value(decimal(l)), value(decimal(num))});
            for (int k = 0; k < l; ++k) {
                // Position and date tie the day row to its path. read01's floor joins the two by
                // position and divides by the path's nights, so both must agree with the path
                // written above.
                days.add({h.org(), h.firm(), ident, value(decimal(p)), at.add_days(k), type, value(decimal(num)), value(decimal(num)), value(decimal(num))});
                for (int j = 0; j < lines_a_night && line < lines; ++j, ++line)
                    journal.add({h.org(), h.firm(), ident, at.add_days(k), QString::fromLatin1((k + j) % 2 ? "4000" : "4100"), value(decimal(50 + k + j)),
                                 value(decimal())});
            }
            // A second path starts on the day the first one ends, so the nights of a reservation
            // follow each other without a gap or an overlap.
            at = at.add_days(l);
        }
        // Only the first row of a reservation is a new booking (Y, amount 10); then come N, N, D
        // with 20, 30 and 40, and from the fifth on N, N, N, D. The booking day is drawn anew for
        // each row and lies up to 80 days before the arrival, for early arrivals before
        // data_first.
        for (int k = 0; k < pickups_a_reservation && pick < pickups; ++k, ++pick)
            pickup.add({h.org(), h.firm(), ident, xbase::padl(QString::number(n), 10), a.add_days(-lead(rng)), type,
                        QString::fromLatin1(k == 0 ? "Y" : k % 4 == 3 ? "D" : "N"), a.add_days(k % 4), value(decimal(10 * (k % 4 + 1)))});
    }
    // The guests were flushed before; these six still have to be, and their totals are printed
    // only after that.
    for (bench::batch_writer* w : {&heads, &paths, &days, &journal, &acts, &pickup})
        w->flush();
    std::printf("day rows %lld, journal lines %lld, activity rows %lld, pick-up rows %lld\n", days.total, journal.total, acts.total, pickup.total);
}

// The query plans of the statements `call` sends on the session's connection, as the
// connection plans them (names resolved, values in place).
void code_plan(db::session& s, const std::function<void()>& call)
{
    // The trace is set on the session's own connection, because names such as attached databases
    // and temporary tables resolve only there.
    sqlite3* const db = db::detail::access::of(s).conn->handle();
    std::vector<QByteArray> sent;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* to, void* st, void*) {
            // The expanded text belongs to the caller and goes back through sqlite3_free. It is
            // null when memory runs out or the text grows past SQLite's length limit; an empty
            // entry then stands in the list and is passed over below, as it does not prepare.
            char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(st));
            static_cast<std::vector<QByteArray>*>(to)->emplace_back(text ? text : "");
            sqlite3_free(text);
            return 0;
        },
        &sent);
    call();
    // The callback writes into `sent`, a local of this function, so tracing must end before the
    // function returns. It also ends before the plans are asked for, which would otherwise be
    // added to the list while it is being read.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    for (const QByteArray& sql : sent) {
        sqlite3_stmt* st = nullptr;
        // The plans are prepared after the call has finished, so a statement naming a table that
        // the call has dropped since no longer prepares and is left out. `st` stays null then, and
        // there is nothing to finalize.
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        std::printf("  the code's plan of %s\n", sql.left(120).constData());
        while (sqlite3_step(st) == SQLITE_ROW)
            std::printf("    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }
}

}  // namespace

// Builds the house once and runs the cases on it one after the other. Each case first takes the
// answer of the code and of the floor and compares them, then times both; that first pass also
// means neither side is timed on its very first run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    house_fixture h;
    const auto t0 = std::chrono::steady_clock::now();
    build(h, env("HQ_STATS_LINES", 3000000), env("HQ_STATS_PICKUP", 2000000), env("HQ_STATS_ACTIVITIES", 100000));
    std::printf("built in %.1f s\n", bench::ms_since(t0) / 1000);
    {
        // A session of its own in a block of its own: it is gone before the floor opens its
        // connection, and the cases run on h.session() instead.
        db::session earlier(h.installation());  // the planner's statistics, as after earlier days
        engines::statistics::stat_occupancy::read01(earlier, framework::house_key(h.org(), h.firm()), data_first, data_first.add_days(30), {});
    }
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8();
    bench_stats::stats_floor floor(h.root(), org, firm);
    // An odd number, so the median is a ratio that was measured in one round and not the mean of
    // two.
    const int rounds = 7;

    for (int span : {31, 366}) {
        // Both ends count, hence span - 1. Day 400 is 5 February 2030; 31 days end on 7 March 2030
        // and 366 on 5 February 2031, still inside the built years.
        const date from = data_first.add_days(400), to = from.add_days(span - 1);
        long long taken = 0;
        {
            const std::optional<engines::statistics::occupancy_sums> sums = engines::statistics::stat_occupancy::read01(h.session(), framework::house_key(h.org(), h.firm()), from, to, {});
            // Puts the sums in the floor's order and units, since the two are compared as text.
            // The floor reads beds as the stored integer, in thousandths, so 2 beds become 2000
            // here; the guests are a sum of fractions and are cut to four decimals on both sides.
            const QByteArray code = sums ? QByteArray::number(sums->rows) + '|' + QByteArray::number(sums->persons.to_int()) + '|' +
                                               QByteArray::number(std::llround(sums->beds.to_double() * 1000)) + '|' + QByteArray::number(sums->numberbook.to_int()) +
                                               '|' + QByteArray::number(sums->guests, 'f', 4)
                                         : QByteArray("no row");
            bench::expect_same(QByteArray("read01 " + QByteArray::number(span) + ", the sums").constData(), bench::answer().line(code),
                               bench::answer().line(floor.occupancy(from.jdn(), to.jdn())));
        }
        // The optional is dereferenced without a test. The floor's sums always give a row, so an
        // empty answer would have differed as "no row" in the comparison above and ended the
        // program there.
        const bench::comparison c = bench::interleave(
            rounds, [&] { taken = engines::statistics::stat_occupancy::read01(h.session(), framework::house_key(h.org(), h.firm()), from, to, {})->rows; },
            [&] { floor.occupancy(from.jdn(), to.jdn()); });
        std::printf("read01 %d: code %.2f ms, raw %.2f ms, ratio %.2f, rows %lld\n", span, c.code, c.floor, c.ratio, taken);
        // Written out case by case, so that finished lines reach a pipe or a log at once and are
        // not lost if a later case ends the program.
        std::fflush(stdout);
    }

    for (bool by_month : {false, true}) {
        engines::statistics::pickup_request r;
        r.house = framework::house_key(h.org(), h.firm());
        // Day 700 is 2 December 2030, and 30 more make 31 booking days up to 1 January 2031. The
        // upper limits below are set wide open, because the floor restricts neither the stay's
        // date nor the reservation code.
        r.a1 = data_first.add_days(700);
        r.a2 = r.a1.add_days(30);
        r.d2 = ymd(9999, 12, 31);
        r.regcode2 = QStringLiteral("zz");
        r.by_month = by_month;
        // The start of the earlier period is taken from the code itself, so the floor reads the
        // same days for it; the floor adds the 30 days on its own.
        const date p1 = engines::statistics::pickup_stats::aligned_previous(r.a1);
        size_t made = 0;
        {
            double now = 0, before = 0;
            for (const engines::statistics::pickup_row& row : engines::statistics::pickup_stats::rows(h.session(), r))
                now += row.amount[engines::statistics::pickup_stats::fresh].to_double(), before += row.preamount[engines::statistics::pickup_stats::fresh].to_double();
            // The floor adds up the stored hundredths as integers. The doubles are scaled by 100
            // and rounded, so 10.00 gives 1000 and the small binary remainders of the sum fall
            // away.
            const QByteArray code = QByteArray::number(std::llround(now * 100)) + '|' + QByteArray::number(std::llround(before * 100));
            bench::expect_same(by_month ? "pickup 74, the new bookings' amounts" : "pickup 72, the new bookings' amounts", bench::answer().line(code),
                               bench::answer().line(floor.pickup(r.a1.jdn(), r.a2.jdn(), p1.jdn(), by_month)));
        }
        const bench::comparison c = bench::interleave(
            rounds, [&] { made = engines::statistics::pickup_stats::rows(h.session(), r).size(); },
            [&] { floor.pickup(r.a1.jdn(), r.a2.jdn(), p1.jdn(), by_month); });
        std::printf("pickup %s: code %.2f ms, raw %.2f ms, ratio %.2f, rows %zu\n", by_month ? "74" : "72", c.code, c.floor, c.ratio, made);
        std::fflush(stdout);
    }

    // (b) the joins into w_query against the raw SQL of the same join into a temporary table:
    // the same columns (every field of the tables the join lists, in its order, but a guest's
    // bank and card details; of a path the columns a path's selection shows), the same
    // reading order (the reservations by their arrival, each one's journal lines or
    // activities by its identity) and the paths in the order of their arrival
    const auto fields_of = [&](const char* alias, const char* table) {
        static const QStringList private_fields{QStringLiteral("ccnumber"), QStringLiteral("ccexpire"), QStringLiteral("ccname"),
                                                QStringLiteral("cctype"),   QStringLiteral("bank"),     QStringLiteral("bankcode"),
                                                QStringLiteral("account"),  QStringLiteral("accountn"), QStringLiteral("ddebiting")};
        QByteArray out;
        // The columns come from the table definitions, so the floor follows when a table gains a
        // field. Only s_guest loses the private names; a field of the same name in another table
        // stays in.
        for (const db::field_def& f : h.session().inst().tables().find(QLatin1String(table))->fields())
            if (QByteArray(table) != "s_guest" || !private_fields.contains(f.name, Qt::CaseInsensitive))
                out += (out.isEmpty() ? "" : ", ") + QByteArray(alias) + ".\"" + f.name.toUtf8() + '"';  // quoted: "delete", "user"
        return out;
    };
    QByteArray path_fields;
    // The order counts: arrival must stay second, because the floor's statements for joins 20 and
    // 22 put these columns first and sort with ORDER BY 2.
    for (const char* c : {"checkio", "arrival", "departure", "position", "count", "nights", "number", "beds", "bedsbooked", "split",
                          "n1", "n2", "n3", "n4", "n5", "n6", "b1", "b2", "b3", "b4", "b5", "b6", "children1", "children2",
                          "children3", "children4", "children8", "children9", "boardtype", "boardstart", "board1", "board2",
                          "board3", "board4", "pathinfo", "rtr1", "rtr2", "rtr3", "rtr4", "rtr5", "rtr6", "rtr7", "rtr8",
                          "rti1", "rti2", "rti3", "rti4", "rti5", "rti6", "rti7", "rti8", "st_hqrtype", "st_hqbed", "incl"})
        path_fields += (path_fields.isEmpty() ? "p." : ", p.") + QByteArray(c);
    const auto listed = [](std::initializer_list<QByteArray> parts) { return QList<QByteArray>(parts).join(", "); };
    const QByteArray guest = fields_of("g", "s_guest"), reser = fields_of("r", "s_reser");
    struct join_case {
        const char* join;
        QByteArray columns;  // the floor's columns, as the selection lists them
    };
    // Ends in "r." on purpose: the next piece names the reservation's guest column, guest_r,
    // guest_g or guest_i. The guest is looked up under the orgc and firmc of the house's s_firm
    // row, not under the house's own keys.
    const char* const guest_of = "JOIN s_firm f ON f._del = 0 AND f.org = r.org AND f.firm = r.firm "
                                 "JOIN sh.s_guest g ON g._del = 0 AND g.org = f.orgc AND g.firm = f.firmc AND g.guest = r.";
    const char* const arriving = " WHERE r._del = 0 AND r.org = ?3 AND r.firm = ?4 AND r.arrival >= ?1 AND r.arrival <= ?2";
    const auto of = [](std::initializer_list<const char*> parts) {
        QByteArray out;
        for (const char* p : parts)
            out += p;
        return out;
    };
    // %1 stands for the alias of the table the reservation is joined to, and replace fills in
    // every occurrence: "p" gives r.org = p.org and so on.
    const QByteArray reser_on = "JOIN s_reser r ON r._del = 0 AND r.org = %1.org AND r.firm = %1.firm AND r.ident = %1.ident ";
    const auto reser_of = [&](const char* t) { return QByteArray(reser_on).replace("%1", t); };
    // the reservations arriving, then each one's rows of `table` by its identity
    const auto rows_of = [&](const char* table, const char* t) {
        // In SQLite a CROSS JOIN keeps the left table as the outer loop. With a plain JOIN the
        // planner could start from the rows of `table`, and the reading order would no longer be
        // the reservations'.
        return QByteArray("FROM s_reser r CROSS JOIN ") + table + ' ' + t + " ON " + t + "._del = 0 AND " + t + ".org = r.org AND " + t +
               ".firm = r.firm AND " + t + ".ident = r.ident ";
    };
    // All the statements share one numbering, ?1 and ?2 for the arrival and ?3 and ?4 for the
    // house. Join 05 has no dates, but since it names ?4, SQLite still accepts the values
    // stats_floor::join binds to 1 and 2.
    const std::vector<std::pair<join_case, QByteArray>> joins{
        {{"05", guest}, "FROM sh.s_guest g JOIN s_firm f ON f._del = 0 AND f.org = g.org AND f.firm = g.firm "
                        "WHERE g._del = 0 AND g.org = ?3 AND g.firm = ?4 AND g.adr_lock <> 'Y'"},
        {{"10", listed({reser, guest})}, of({"FROM s_reser r ", guest_of, "guest_r", arriving})},
        {{"12", listed({reser, guest})}, of({"FROM s_reser r ", guest_of, "guest_g", arriving})},
        {{"20", listed({path_fields, guest, reser})}, "FROM s_reser_p p " + reser_of("p") + of({guest_of, "guest_r",
                                           " WHERE p._del = 0 AND r.org = ?3 AND r.firm = ?4 AND p.arrival >= ?1 AND p.arrival <= ?2 ORDER BY 2"})},
        {{"22", listed({path_fields, guest, reser})}, "FROM s_reser_p p " + reser_of("p") + of({guest_of, "guest_g",
                                           " WHERE p._del = 0 AND r.org = ?3 AND r.firm = ?4 AND p.arrival >= ?1 AND p.arrival <= ?2 ORDER BY 2"})},
        {{"50", listed({fields_of("j", "s_journal"), reser, guest})}, rows_of("s_journal", "j") + of({guest_of, "guest_i", arriving})},
        {{"60", listed({fields_of("a", "s_reser_a"), reser, guest})}, rows_of("s_reser_a", "a") + of({guest_of, "guest_g", arriving})},
    };
    const bool explain = qEnvironmentVariableIsSet("HQ_STATS_PLAN");
    for (const auto& [jc, from] : joins) {
        const char* join = jc.join;
        engines::statistics::selection_request r;
        // Fills the request so that nothing is restricted: names ending in 2 are upper limits and
        // get the highest value of their kind, a text as many z as the field is wide, and the rest
        // stay blank. user02 is no limit, and the arr and dep names are left to the lines below,
        // which must come after this loop.
        for (const db::field_def& f : h.session().inst().tables().find(QStringLiteral("r_guest"))->fields()) {
            const bool upper = f.name.endsWith(u'2') && f.name != u"user02" && !f.name.startsWith(QStringLiteral("arr")) && !f.name.startsWith(QStringLiteral("dep"));
            r.def[f.name] = upper ? (f.type == xbase::kind::date ? value(ymd(9999, 12, 31))
                                     : f.type == xbase::kind::number ? value(decimal(99999))
                                                                      : value(QString(f.width, QChar(u'z'))))
                                  : f.blank();
        }
        r.def[QStringLiteral("org")] = r.def[QStringLiteral("org2")] = value(h.org());
        r.def[QStringLiteral("firm")] = r.def[QStringLiteral("firm2")] = value(h.firm());
        r.def[QStringLiteral("reportjoin")] = value(QString::fromLatin1(join));
        r.def[QStringLiteral("arrival")] = value(data_first.add_days(400));
        r.def[QStringLiteral("arrival2")] = value(data_first.add_days(430));
        r.def[QStringLiteral("departure2")] = value(ymd(9999, 12, 31));
        r.def[QStringLiteral("regcode2")] = value(QStringLiteral("zz"));
        r.def[QStringLiteral("nights2")] = value(decimal(999));
        // A fixed day, 5 February 2030, so the request does not change with the date of the run.
        r.today = data_first.add_days(400);
        const engines::statistics::selection_statement st = engines::statistics::guest_selection::statement(h.session().inst().tables(), r);
        floor.prepare_join(jc.columns, from);
        if (explain)
            floor.print_plan("SELECT DISTINCT " + jc.columns + " " + from);
        // Arrivals are stored in seconds and the built ones fall at 14:00. The upper limit is
        // therefore the last second of day 430; midnight would drop the whole last day, about 55
        // reservations.
        const long long a1 = xbase::datetime::from_parts(data_first.add_days(400)).seconds();
        const long long a2 = xbase::datetime::from_parts(data_first.add_days(430), 23, 59, 59).seconds();
        long long made = 0, raw = 0;
        {
            // The counter lives only for this one run, so neither the explained run nor the timed
            // rounds are counted.
            bench::statement_counter sent(h.session());  // HQ_BENCH_STATEMENTS: the statements the selection sends
            made = engines::statistics::guest_selection::run(h.session(), r);
        }
        if (explain)
            code_plan(h.session(), [&] { engines::statistics::guest_selection::run(h.session(), r); });
        // The floor's table must be filled before its rows and columns can be counted. It stays
        // until the next join, so the count after the timing is that of the last round.
        floor.join(a1, a2);
        bench::expect_same(QByteArray("join " + QByteArray(join) + ", the rows and columns selected").constData(),
                           bench::answer().row(made, (long long)st.columns.size()), bench::answer().row(floor.join_rows(), floor.join_columns()));
        const bench::comparison c = bench::interleave(
            rounds, [&] { made = engines::statistics::guest_selection::run(h.session(), r); }, [&] { floor.join(a1, a2); });
        raw = floor.join_rows();
        if (qEnvironmentVariableIsSet("HQ_STATS_PROBE")) {
            long long n = 0;
            // Times the selection's statement alone, with rows that are only counted, to tell the
            // cost of reading from that of the rest of run.
            const double t = bench::ms([&] { h.session().read_rows(st.sql, st.params, [&](const std::vector<value>&) { ++n; return true; }); });
            std::printf("  probe read_rows %.2f ms rows %lld\n", t, n);
        }
        std::printf("join %s: code %.2f ms, raw %.2f ms, ratio %.2f, rows %lld (raw %lld), columns %lld\n", join, c.code, c.floor, c.ratio, made, raw,
                    (long long)st.columns.size());
        std::fflush(stdout);
    }

    engines::prices::price_data_settings set;
    // The floor adds up the nights of guests of every code, so VIP may sort the overnights but
    // must not shrink their total. Revenue is limited on both sides to account 4000, which about
    // half of the journal lines carry.
    set.guestcodes = {QStringLiteral("VIP")};
    set.revaccounts = {QStringLiteral("4000")};
    const int year = 2030;
    size_t made = 0;
    // The limits are the code's own first and last day for 2030, given to the floor as day
    // numbers, so both sides read the same span.
    const long long first = engines::prices::price_data::first_day(year).jdn(), last = engines::prices::price_data::last_day(year).jdn();
    {
        long long overnights = 0;
        double revenue = 0;
        for (const engines::prices::price_day& d : engines::prices::price_data::days(h.session(), h.key(), h.key(), year, set))
            overnights += d.overn, revenue += d.revenue.to_double();
        bench::expect_same("price data, the overnights and the revenue", bench::answer().line(QByteArray::number(overnights) + '|' + QByteArray::number(std::llround(revenue * 100))),
                           bench::answer().line(floor.price_data(first, last, "4000")));
    }
    const bench::comparison c = bench::interleave(
        rounds, [&] { made = engines::prices::price_data::days(h.session(), h.key(), h.key(), year, set).size(); },
        [&] { floor.price_data(first, last, "4000"); });
    std::printf("price data: code %.2f ms, raw %.2f ms, ratio %.2f, rows %zu\n", c.code, c.floor, c.ratio, made);
    return 0;
}
