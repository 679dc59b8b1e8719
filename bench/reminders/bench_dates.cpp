// bench_dates: the due-date lists on s_dates of 1,000,000 rows (or HQ_DATES_ROWS) of 20 houses
// over five years: 90 % closed, 8 % due later, 5,000 due and open (300 of them on the waiting
// list, with stays longer than the houses test for free beds), the rest closed too.
//
// Cases, in interleaved rounds against their floors, median of the per-round ratios:
// - (a) fill: engines::reminders::due_dates::fill of the installation (open amounts from the heads),
//   a new engine each round; floor: in one read transaction the raw sqlite3 range read of the
//   same open due rows in due order through the order's own index (its filter column: open
//   rows only) joined to their reservation, the columns the list shows and its rules read
//   looked at, the waiting-list rows' paths and the houses' rows (printed beside: the floor
//   before, of fewer columns and the house joined). The rows listed are compared first.
// - (b) refresh: the same fill again by the engine kept between fills (the form's refresh).
// - (c) all houses: engines::reminders::all_house_dates::fill over the same rows spread over three
//   installations (8, 6 and 6 houses); floor: (a)'s reads of each installation with the
//   reservations' columns that list shows and the houses' letterheads, the rows grouped by
//   type and recipient, one connection per installation opened in the round. The rows and
//   the number of groups are compared first.
// - (d) marks: the marked day of 366 days in 20 houses through dated_values::memo (mark_at, the
//   memo's own row); floor: one read of the org's s_days rows and each day answered by the
//   same rule; each house's marked days compared first.
//
// (a), (b) and (c) run cold, another desk's commit to the files whose kept answers they read
// (the houses' seeks, the type names' lookups) before each fill, and warm, on unchanged data;
// (d)'s memo is made anew each round.
//
// Output:  <case>[, cold|warm]: layer <ms> ms, raw <ms> ms, ratio <r>, rows <n>
// Goals (cold): ratio 1.5 for (a) and (d), 2 for (b) and (c); (a) under 500 ms.
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include <QCoreApplication>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "dates_floor.h"
#include "engines/common/dated_values.h"
#include "engines/reminders/all_house_dates.h"
#include "engines/reminders/due_dates.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const QDateTime now(QDate(2030, 6, 15), QTime(12, 0));
const xbase::date first_day = ymd(2025, 6, 15);   // five years back

// The rows of houses firm `first`..`first + count - 1` of org "001": every `houses`-th row of
// the whole set, so that three installations together hold the one set.
void build(house_fixture& h, int first, int count, long long rows, int houses)
{
    for (int k = 0; k < count; ++k)
        h.house_of(s("001"), QStringLiteral("%1").arg(first + k, 3, 10, QChar(u'0')),
                   {{s("term_st"), value(s("Y"))}, {s("showf_b"), value(dec("7"))}, {s("descript"), value(QStringLiteral("House %1").arg(first + k))}});
    bench::batch_writer dates(h, s("s_dates"), {"org", "firm", "ident", "datetype", "termdate", "closed", "autoctrl", "terminfo"});
    bench::batch_writer heads(h, s("s_reser"), {"org", "firm", "ident", "reg", "match1", "departure", "pinad1", "pinad1c", "pinad", "creditopen", "creditc"});
    bench::batch_writer paths(h, s("s_reser_p"), {"org", "firm", "ident", "position", "arrival", "nights", "beds"});
    bench::batch_writer days(h, s("s_days"), {"org", "firm", "dday", "ddayto", "daytype", "daytext"});
    const long long open_rows = 5000, waiting = 300;
    const int64_t span = int64_t(5) * 365 * 86400;
    const xbase::datetime start = xbase::datetime::from_parts(first_day);
    const xbase::datetime moment = xbase::datetime::from_qdatetime(now);
    static const char* const types[] = {"10", "15", "20", "25", "95"};
    for (long long i = 0; i < rows; ++i) {
        const int house = int(i % houses) + 1;
        if (house < first || house >= first + count)
            continue;
        const QString firm = QStringLiteral("%1").arg(house, 3, 10, QChar(u'0'));
        const QString ident = QStringLiteral("%1").arg(i, 17, 10, QChar(u'0'));
        const bool open = i % (rows / open_rows) == 0;
        const bool later = !open && i % 100 < 8;
        const bool on_waiting_list = open && (i / (rows / open_rows)) % (open_rows / waiting) == 0;
        const QString type = on_waiting_list ? s("30") : s(types[i % 5]);
        xbase::datetime when = later ? moment.add_seconds(86400 + (i * 7919) % (365 * 86400)) : start.add_seconds((i * 104729) % span);
        if (when > moment && !later)
            when = moment.add_seconds(-3600);
        dates.add({s("001"), firm, ident, type, when, !open && !later, true, s("note")});
        if (open) {
            heads.add({s("001"), firm, ident, QStringLiteral("%1").arg(i % 99999, 10), QStringLiteral("GUEST%1").arg(i),
                       xbase::datetime::from_parts(ymd(2030, 7, 1), 10), dec("120"), s("EURO"), dec("20"), dec("35"), s("EURO")});
            if (on_waiting_list)
                paths.add({s("001"), firm, ident, 1LL, xbase::datetime::from_parts(ymd(2030, 7, 1), 14), 14LL, dec("2")});
        }
    }
    for (int k = 0; k < count; ++k)
        for (int p = 0; p < 30; ++p)
            days.add({s("001"), QStringLiteral("%1").arg(first + k, 3, 10, QChar(u'0')), ymd(2030, 1, 1).add_days(p * 12),
                      ymd(2030, 1, 1).add_days(p * 12 + 4), s("S"), QStringLiteral("Season %1").arg(p)});
    dates.flush();
    heads.flush();
    paths.flush();
    days.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long rows = qEnvironmentVariableIntValue("HQ_DATES_ROWS") > 0 ? qEnvironmentVariableIntValue("HQ_DATES_ROWS") : 1000000;
    os::clock::set(now);
    engines::reminders::due_dates::context c;
    c.user = s("clerk     ");
    c.house = framework::house_key(s("001"), s("001"));
    c.now = xbase::datetime::from_qdatetime(now);
    c.today = xbase::date::from_qdate(now.date());
    c.euroround = dec("0");
    const long long moment = c.now.seconds();

    // (a), (b), (d): one installation of 20 houses
    {
        house_fixture h(s("001"), s("001"));
        const auto t0 = std::chrono::steady_clock::now();
        build(h, 1, 20, rows, 20);
        std::printf("%lld due rows in 20 houses built in %.1f s\n", rows, bench::ms_since(t0) / 1000);
        bench::dates_floor floor(h.root());
        nelv& config = h.config(s("a_dates"));
        long long listed = 0, read = 0;
        {
            bench::answer code;
            for (const auto& r : engines::reminders::due_dates(h.session(), config).fill(c).rows)
                code.row(r.org, r.firm, r.ident, r.datetype);
            bench::answer raw;
            floor.due(moment, &raw);
            bench::expect_same("(a) fill", code, raw);
        }
        // The houses' rows (the cursor's kept seeks) and the type names (the configuration's kept
        // lookups) are kept while their files stay as they were: (a) and (b) run cold, another
        // desk's commit to both after each side (so before each fill), and warm, on unchanged
        // data. The goals hold for cold.
        db::session& ss = h.session();
        bench::other_desk desks({ss.inst().database_file(s("hqvar")), ss.inst().database_file(s("hqfix"))});
        const auto commit = [&] { desks.commit(); };
        const auto fill_a = [&] {
            engines::reminders::due_dates list(ss, config);
            const auto r = list.fill(c);
            listed = static_cast<long long>(r.rows.size());
            read = r.read;
        };
        bench::interleave_cold_warm(9, fill_a, [&] { floor.due(moment); }, commit, [&](bool cold, const bench::comparison& a) {
            std::printf("(a) fill, %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld (read %lld, raw %lld)\n", cold ? "cold" : "warm", a.code,
                        a.floor, a.ratio, listed, read, floor.rows());
        });
        bench::print_cold_warm("(a) fill", ss, commit, fill_a);
        engines::reminders::due_dates kept(ss, config);
        kept.fill(c);
        const auto fill_b = [&] { kept.fill(c); };
        bench::interleave_cold_warm(9, fill_b, [&] { floor.due(moment); }, commit, [&](bool cold, const bench::comparison& b) {
            std::printf("(b) refresh, %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld\n", cold ? "cold" : "warm", b.code, b.floor, b.ratio,
                        listed);
        });
        bench::print_cold_warm("(b) refresh", ss, commit, fill_b);
        long long marked = 0, floor_marked = 0;
        // A round of the marks takes a fraction of a millisecond: 41 of them give a median
        // that a passing load does not move. HQ_DATES_MARK_ROUNDS: other rounds (a profile).
        const int mark_rounds = qEnvironmentVariableIntValue("HQ_DATES_MARK_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_DATES_MARK_ROUNDS") : 41;
        const xbase::date jan1 = ymd(2030, 1, 1);
        // the houses asked, named once (the floor takes them from its rows)
        const QString org = s("001");
        QStringList firms;
        for (int k = 1; k <= 20; ++k)
            firms << QStringLiteral("%1").arg(k, 3, 10, QChar(u'0'));
        std::vector<framework::house_key> houses;
        for (const QString& firm : firms)
            houses.emplace_back(org, firm);
        const auto marks = [&](bench::answer* per_house) {
            engines::common::dated_values::memo memo(h.session());
            // counted in a local, as the floor counts
            long long n = 0;
            for (const framework::house_key& house : houses) {
                long long here = 0;
                for (int day = 0; day < 366; ++day)
                    here += memo.mark_at(house, jan1.add_days(day)) != nullptr;
                if (per_house && here)
                    per_house->row(house.firm(), here);
                n += here;
            }
            marked = n;
        };
        {
            bench::answer code, raw;
            marks(&code);
            floor.marked("001", jan1.jdn(), 366, &raw);
            bench::expect_same("(d) marks", code, raw);
        }
        bench::comparison d = bench::interleave(mark_rounds, [&] { marks(nullptr); }, [&] { floor_marked = floor.marked("001", jan1.jdn(), 366); });
        std::printf("(d) marks: layer %.2f ms, raw %.2f ms, ratio %.2f, days marked %lld of 7320 (raw %lld)\n", d.code, d.floor, d.ratio,
                    marked, floor_marked);
        std::fflush(stdout);
    }

    // (c): the same rows over three installations
    {
        house_fixture own(s("001"), s("001")), second(s("001"), s("009")), third(s("001"), s("015"));
        const auto t0 = std::chrono::steady_clock::now();
        build(own, 1, 8, rows, 20);
        build(second, 9, 6, rows, 20);
        build(third, 15, 6, rows, 20);
        for (int k = 9; k <= 20; ++k)
            own.house_of(s("001"), QStringLiteral("%1").arg(k, 3, 10, QChar(u'0')), {{s("fuser12"), value(k < 15 ? second.root() : third.root())}});
        std::printf("three installations built in %.1f s\n", bench::ms_since(t0) / 1000);
        engines::reminders::all_house_dates list(own.session(), own.config(s("a_dates_m")), framework::g());
        long long listed = 0, read = 0;
        double opened = 0;
        {
            // the same rows, and as many groups as subtotal rows
            bench::answer code, raw;
            long long subtotals = 0;
            for (const auto& r : list.fill(c).rows)
                if (r.subtotal == u"1")
                    ++subtotals;
                else
                    code.row(r.org, r.firm, r.ident, r.datetype);
            code.sorted().row("groups", subtotals);
            long long groups = 0;
            for (house_fixture* f : {&own, &second, &third}) {
                bench::dates_floor one(f->root(), true);
                one.due(moment, &raw);
                groups += one.groups();
            }
            raw.sorted().row("groups", groups);
            bench::expect_same("(c) all houses", code, raw);
        }
        // The list keeps a session of each installation, whose cursors keep their seeks while the
        // files stay as they were: cold, another desk's commit to each installation's file and
        // to the configuration's after each side (so before each fill); warm, on unchanged data.
        const auto var_of = [](house_fixture& f) { return f.session().inst().database_file(s("hqvar")); };
        bench::other_desk desks({var_of(own), var_of(second), var_of(third), own.session().inst().database_file(s("hqfix"))});
        const auto commit = [&] { desks.commit(); };
        const auto fill_c = [&] {
            const auto r = list.fill(c);
            listed = static_cast<long long>(r.rows.size());
            read = r.read;
        };
        const auto floor_c = [&] {
            const auto o = std::chrono::steady_clock::now();
            bench::dates_floor a(own.root(), true), b(second.root(), true), d(third.root(), true);
            opened = bench::ms_since(o);
            a.due(moment);
            b.due(moment);
            d.due(moment);
        };
        bench::interleave_cold_warm(7, fill_c, floor_c, commit, [&](bool cold, const bench::comparison& cc) {
            std::printf("(c) all houses, %s: layer %.2f ms, raw %.2f ms, ratio %.2f, rows %lld with subtotals (read %lld), raw opening %.2f ms, "
                        "%.2f ms per house\n",
                        cold ? "cold" : "warm", cc.code, cc.floor, cc.ratio, listed, read, opened, cc.code / 20);
        });
        bench::print_cold_warm("(c) all houses (its own installation's session)", own.session(), commit, fill_c);
    }
    os::clock::reset();
    return 0;
}
