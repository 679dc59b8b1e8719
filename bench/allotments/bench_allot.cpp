// bench_allot: the allotments' work against the raw statements that do the same.
//
// A house of 400 rooms (1,200 beds) in 15 room types with about 500,000 s_reser_d rows over
// three years, about 5 % of them allotment placeholder rows; 40 allotments of 365 to 1,500
// nights with 12 named sub-quotas (six linked to beds, six to room types), 27 of them held
// as placeholder rows, floating on 30 % of their nights of the year from today.
//
// Cases, in interleaved rounds against their floors, median of the per-round ratios:
// - (a) save: engines::allotments::allotment_store::save of a new 1,500-night allotment held as
//   placeholder rows (head, 1,500 day rows, 1,500 placeholder rows derived and written in one
//   transaction); floor (allot_save_floor.cpp): the rows the save wrote (told by
//   bench_row_diff.h, every column) inserted again by statements prepared once, the holder's
//   guest code read and the number checked as the save does, one write transaction on the
//   house file; the allotment's rows, the tables' counts and the triggers' totals after both
//   compared first; the files put back after each side.
// - (b) float: engines::allotments::allotment_float::run over the year; floor
//   (allot_float_floor.cpp): the heads and the floating nights once, then night by night in one
//   write transaction the night's floating day rows with their placeholder rows, the house's
//   free beds and units per type from the per-night totals, the holders' open allotments, the
//   room groups and closings, the new counts and their reduction derived as the run derives
//   them, the changed day rows and placeholder rows written; the day rows, placeholder rows and
//   totals after both compared first; the rows put back after each side.
// - (c) scroll: the day page's free figure of all 1,500 nights of the longest allotment
//   (engines::allotments::allotment_free, free figures on, a linked bed sub-quota); floor
//   (allot_free_floor.cpp): the raw free count over the allotment's nights, the night's other
//   sub-quotas added back, converted and rounded alike; every night's figure compared first;
//   cold (another desk's commit before each round) and warm.
// - (d) unit: f_freebeds::calcunit of a unit of four rooms over 365 days; floor
//   (allot_unit_floor.cpp): in one read transaction the period's rules (kept while their file
//   stands), the unit, its rooms, the closings, the day rows of the paths booking its rooms
//   over the period and the unit's day rows, the 365 days built; every day compared first.
//
// `bench_allot c d` runs the cases named only.
//
// Output:  <case>: layer <ms> ms, raw <ms> ms, ratio <r>   then the statements and rows the
// layer's side read (a full scan per night would show as rows in the hundreds of thousands).
// Goals: ratio 1.5 for (a) and (c), 2 for (b) and (d); (a) under 1 s, (b) under 5 s.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <QCoreApplication>

#include "allot_float_floor.h"
#include "allot_free_floor.h"
#include "allot_save_floor.h"
#include "allot_unit_floor.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "engines/allotments/allotment_float.h"
#include "engines/allotments/allotment_free.h"
#include "engines/allotments/allotment_store.h"
#include "engines/availability/f_freebeds.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date data_first = ymd(2029, 1, 1);
const xbase::date data_last = ymd(2031, 12, 31);
const xbase::date today = ymd(2030, 1, 1);
constexpr int allotments = 40, held = 27, rooms = 400, types = 15;

QString ident_of(int a) { return xbase::padr(QStringLiteral("Q%1").arg(a, 4, 10, QChar(u'0')), 17); }
int nights_of(int a) { return a == 0 ? 1500 : 365 + (a * 293) % 1136; }
xbase::date first_of(int a) { return a == 0 ? ymd(2029, 6, 1) : data_first.add_days((a * 37) % 300); }
// Sub-quotas 0-5 count beds, 6-11 rooms of a type.
std::vector<std::pair<QString, value>> slots_of(int a)
{
    std::vector<std::pair<QString, value>> f;
    for (int k = 0; k < 12; ++k) {
        const QString n = QString::number(k);
        f.emplace_back(s("qnam_") + n, value(QStringLiteral("Slot %1").arg(k)));
        if (k < 6) {
            f.emplace_back(s("qnbo") + n, value(s("*")));
            f.emplace_back(s("qnb") + n, value(decimal(1)));
        } else {
            f.emplace_back(s("qrtype") + n, value(QString::number((a + k) % types + 1, 16).toUpper()));
            f.emplace_back(s("qrto") + n, value(s("*")));
            f.emplace_back(s("qrt") + n, value(decimal(1)));
        }
    }
    return f;
}

void build(house_fixture& h)
{
    framework::g().inst.g_rtex = true;
    h.house();
    for (int i = 0; i < rooms; ++i)
        h.room(QString::number(100 + i), 3, i % types + 1);
    h.unit(s("U1"), {s("100"), s("101"), s("102"), s("103")});
    h.date_default(s("uadate1"), today);
    h.date_default(s("uadate2"), today.add_days(364));
    h.closed(ymd(2030, 11, 2), ymd(2030, 11, 12));
    h.code(s("regcode"), s("33"), s(" YY  "), s("Tour allotment"));

    bench::batch_writer days(h, s("s_quota_d"), {"org", "firm", "ident", "regdate", "quota_0", "quota_1", "quota_6", "float0", "floatmin0"});
    bench::batch_writer holds(h, s("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "guest_r", "quota", "reduce_q", "beds", "rt1", "regcode"}, s("q"));
    for (int a = 0; a < allotments; ++a) {
        const xbase::date first = first_of(a);
        const int nights = nights_of(a);
        fixtures::row head{{s("ident"), value(ident_of(a))}, {s("reg"), value(QStringLiteral("A%1").arg(a))},
                           {s("guest_r"), value(house_fixture::guest_no(900 + a))}, {s("arrival"), value(first)},
                           {s("departure"), value(first.add_days(nights))}, {s("nights"), value(decimal(nights))},
                           {s("regcode"), value(s("33"))}, {s("quota"), value(s("0"))},
                           {s("store"), value(a < held ? s("Y") : s("N"))}, {s("freebeds"), value(true)}};
        for (auto& f : slots_of(a))
            head.push_back(f);
        h.insert(s("s_quota"), head);
        for (int n = 0; n < nights; ++n) {
            const xbase::date night = first.add_days(n);
            const bool floating = night >= today && night < today.add_days(365) && n % 10 < 3;
            days.add({value(h.org()), value(h.firm()), value(ident_of(a)), value(night), value(decimal(2)), value(decimal(1)),
                      value(decimal(1)), value(decimal(floating ? 50 : 0)), value(decimal(floating ? 1 : 0))});
            if (a < held)
                holds.add({value(h.org()), value(h.firm()), value(ident_of(a)), value(decimal(1)), value(night),
                           value(house_fixture::guest_no(900 + a)), value(s("0")), value(s("Y")), value(decimal(3)),
                           value(decimal(1)), value(s("33"))});
        }
    }
    days.flush();
    holds.flush();

    // Bookings up to 500,000 rows in all; the unit's rooms get their room bookings.
    bench::batch_writer rows(h, s("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "guest_r", "quota", "reduce_q", "beds", "rt1", "regcode"});
    bench::batch_writer hq(h, s("s_reser_hq"), {"org", "firm", "ident", "position", "room", "beds"});
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(1, 7), guest(1, 5000), room(0, rooms - 1);
    const long long wanted = 500000 - holds.total;
    long long n = 0;
    for (xbase::date arrival = data_first; rows.total < wanted; arrival = arrival.add_days(1)) {
        if (arrival > data_last)
            arrival = data_first;
        for (int i = 0; i < 110 && rows.total < wanted; ++i) {
            const QString ident = xbase::padr(QStringLiteral("R%1").arg(++n), 17);
            const int r = room(rng);
            for (int k = 0, l = len(rng); k < l && arrival.add_days(k) <= data_last; ++k)
                rows.add({value(h.org()), value(h.firm()), value(ident), value(decimal(1)), value(arrival.add_days(k)),
                          value(house_fixture::guest_no(guest(rng))), value(s("1")), value(s("Y")), value(decimal(1)),
                          value(decimal(1)), value(s("01"))});
            if (r < 4)
                hq.add({value(h.org()), value(h.firm()), value(ident), value(decimal(1)), value(QString::number(100 + r)), value(decimal(1))});
        }
    }
    rows.flush();
    hq.flush();
    std::printf("house: %d rooms, %lld day rows (%lld placeholder rows), %d allotments\n", rooms, rows.total + holds.total, holds.total,
                allotments);
}

void counts(const char* name, db::session& ss, const db::session::store_counts& before)
{
    const auto after = ss.counts();
    std::printf("%s: layer statements %lld, rows read %lld\n", name, after.statements - before.statements, after.rows - before.rows);
    std::fflush(stdout);
}

// --- (a) the save of a 1,500-night allotment ----------------------------------------------

void save_case(house_fixture& h, const QString& file)
{
    const QString shared = h.installation()->database_file(s("hqshared"));
    // what the save wrote, told by comparing the files before and after it
    bench::written_rows files({{"hqvar", file}, {"hqshared", shared}, {"hqfix", h.installation()->database_file(s("hqfix"))}});
    for (const char* t : {"s_reser_d", "s_quota_d"})
        files.appended_only(t);
    // the holder is looked up in the guest file of the allotment's own house: the save's
    // session holds no house row
    bench::allot_save_floor raw(file, shared, h.org().toUtf8(), h.firm().toUtf8());
    const xbase::date first = ymd(2030, 2, 1);
    int round = 0;
    std::unique_ptr<db::session> ss;
    std::unique_ptr<engines::allotments::allotment_store> st;
    QString ident;
    // a new allotment on the form, its grid filled: the save's starting point, made anew
    // (untimed) before each save of the code
    const auto prepare = [&] {
        ident = xbase::padr(QStringLiteral("QB%1").arg(++round), 17);
        st.reset();
        ss = std::make_unique<db::session>(h.installation());
        st = std::make_unique<engines::allotments::allotment_store>(*ss, framework::g());
        st->open();
        db::cursor& hd = st->head();
        hd.append();
        for (auto& [f, v] : std::vector<std::pair<QString, value>>{{s("org"), value(h.org())}, {s("firm"), value(h.firm())},
                                                                   {s("ident"), value(ident)}, {s("reg"), value(QStringLiteral("B%1").arg(round))},
                                                                   {s("guest_r"), value(house_fixture::guest_no(901))},
                                                                   {s("arrival"), value(first)}, {s("departure"), value(first.add_days(1500))},
                                                                   {s("nights"), value(decimal(1500))}, {s("store"), value(s("Y"))},
                                                                   {s("quota"), value(s("0"))}, {s("regcode"), value(s("33"))}})
            hd.replace(f, v);
        for (auto& [f, v] : slots_of(1))
            hd.replace(f, v);
        st->load_grid();
        db::cursor& g = st->grid();
        for (g.go_top(); !g.eof(); g.skip()) {
            g.replace(s("quota_0"), decimal(2));
            g.replace(s("quota_6"), decimal(1));
        }
    };
    db::session::store_counts before{};
    bool counted = false;
    const auto code = [&] {
        if (!counted)
            before = ss->counts();
        if (!st->save(s("BENCH")))
            qFatal("save refused");
        if (!counted) {
            counts("save 1500 nights", *ss, before);
            counted = true;
        }
    };
    const auto floor = [&] {
        if (!raw.run())
            qFatal("floor: the number is taken");
    };
    // the same answer: the allotment's rows of the three tables, their counts and the
    // totals the triggers keep, after the save and after the floor's writes of its rows
    {
        // the change counts moved by as much
        const auto moved = [&](const std::map<QByteArray, long long>& was, bench::answer& a) {
            for (const auto& [tab, n] : raw.change_counts())
                a.row(QByteArray("moved"), tab, n - (was.count(tab) ? was.at(tab) : 0));
        };
        prepare();
        files.snapshot();
        auto was = raw.change_counts();
        code();
        files.diff();
        const QByteArray id = ident.toUtf8();
        bench::answer by_code = raw.tables(id);
        moved(was, by_code);
        files.undo();
        raw.take(files.changes());
        std::printf("a save writes %lld rows: %s\n", files.rows(), files.summary().constData());
        was = raw.change_counts();
        floor();
        bench::answer by_floor = raw.tables(id);
        moved(was, by_floor);
        bench::expect_same("(a) save 1500 nights", by_code, by_floor);
        files.undo();
    }
    // each side from the same tables: the rows of a side go again before the next; a round
    // whose floor goes first runs the code once untimed to tell the rows
    std::vector<double> tc, tf, ratio;
    for (int r = 0; r < 7; ++r) {
        prepare();
        files.snapshot();
        double a = 0, b = 0;
        if (r % 2) {
            code();
            files.diff();
            files.undo();
            raw.take(files.changes());
            b = bench::ms(floor);
            files.undo();
            prepare();
            a = bench::ms(code);
            files.diff();
            files.undo();
        } else {
            a = bench::ms(code);
            files.diff();
            files.undo();
            raw.take(files.changes());
            b = bench::ms(floor);
            files.undo();
        }
        tc.push_back(a);
        tf.push_back(b);
        ratio.push_back(b > 0 ? a / b : 0);
    }
    st.reset();
    ss.reset();
    std::printf("(a) save 1500 nights: layer %.2f ms, raw %.2f ms, ratio %.2f\n", bench::median(tc), bench::median(tf), bench::median(ratio));
    std::fflush(stdout);
}

// --- (b) the floating run over the year --------------------------------------------------

void float_case(house_fixture& h, const QString& file)
{
    bench::raw_writer keep(file);
    // the rows a run may write as they stand before it, put back (every column a run writes,
    // its version too) before each side runs again
    keep.exec("CREATE TEMP TABLE kept_days AS SELECT * FROM s_quota_d WHERE regdate >= " + QByteArray::number(today.jdn()));
    keep.exec("CREATE TEMP TABLE kept_holds AS SELECT * FROM s_reser_d WHERE position = 1 AND ident IN (SELECT ident FROM s_quota)");
    keep.exec("CREATE UNIQUE INDEX temp.kept_days_r ON kept_days (_recno); CREATE UNIQUE INDEX temp.kept_holds_r ON kept_holds (_recno)");
    QByteArray count_cols, units;
    for (int k = 0; k < 18; ++k)
        count_cols += ", quota_" + QByteArray::number(k);
    for (int k = 1; k <= 15; ++k)
        units += ", rt" + QByteArray::number(k);
    const auto restore = [&] {
        keep.exec("UPDATE s_quota_d SET (_ver, cdate" + count_cols + ") = (SELECT _ver, cdate" + count_cols + " FROM kept_days k WHERE "
                  "k._recno = s_quota_d._recno) WHERE _recno IN (SELECT k._recno FROM kept_days k JOIN s_quota_d x ON "
                  "x._recno = k._recno WHERE x._ver <> k._ver)");
        keep.exec("UPDATE s_reser_d SET (_ver, beds" + units + ") = (SELECT _ver, beds" + units + " FROM kept_holds k WHERE "
                  "k._recno = s_reser_d._recno) WHERE _recno IN (SELECT k._recno FROM kept_holds k JOIN s_reser_d x ON "
                  "x._recno = k._recno WHERE x._ver <> k._ver)");
    };
    bench::allot_float_floor raw(file, h.installation()->database_file(s("hqfix")), h.org().toUtf8(), h.firm().toUtf8(),
                                 framework::room_type_count(framework::g().inst.g_rtex), framework::g().inst.g_rtexweb ? 18 : 12,
                                 today.jdn(), 9 * 3600);
    db::session::store_counts before{};
    bool counted = false;
    int nights = 0;
    const auto code = [&] {
        db::session ss(h.installation());
        ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(h.org() + h.firm());
        for (const char* t : {"s_room", "s_closed"})
            ss.open(s(t)).set_order(s("lkey"));
        before = ss.counts();
        engines::allotments::allotment_float run(ss, &h.config(), h.key(), framework::g());
        const auto r = run.run();
        if (!r.ok)
            qFatal("float run: %s", qPrintable(r.message));
        nights = r.nights;
        if (!counted) {
            counts("float 365 days", ss, before);
            counted = true;
        }
    };
    int floor_nights = 0;
    const auto floor = [&] { floor_nights = raw.run(); };
    // the same answer: the day rows, the placeholder rows and the totals after the run and
    // after the floor's, each from the rows as they stood
    {
        const bench::answer at_first = raw.written(today.jdn());
        code();
        const bench::answer by_code = raw.written(today.jdn());
        restore();
        bench::expect_same("(b) float 365 days, the rows put back", at_first, raw.written(today.jdn()));
        if (by_code.lines() == at_first.lines())
            qFatal("(b) float 365 days: the run wrote nothing");
        floor();
        bench::expect_same("(b) float 365 days", by_code, raw.written(today.jdn()));
        if (floor_nights != nights)
            qFatal("(b) float 365 days: the floor computed %d nights, the run %d", floor_nights, nights);
        std::printf("(b) float 365 days: %lld rows written\n", raw.rows_written());
        restore();
    }
    bench::compare("(b) float 365 days", code, floor, 3, {}, restore);
    std::printf("(b) float 365 days: nights saved %d; floor statements %lld, rows read %lld\n", nights, raw.statements(), raw.rows_read());
}

// --- (c) the day page's free figures over 1,500 nights ------------------------------------

void scroll_case(house_fixture& h, const QString& file)
{
    db::session& ss = h.session();
    engines::allotments::allotment_store st(ss, framework::g());
    st.open();
    db::cursor& hd = st.head();
    hd.set_order(s("lkey"));
    if (!hd.seek(h.org() + h.firm() + ident_of(0), db::seek_mode::exact))
        qFatal("no allotment 0");
    st.load_grid();
    db::cursor& g = st.grid();
    engines::allotments::allotment_free free(ss, &h.config(), framework::g());
    bench::allot_free_floor raw(file, h.org().toUtf8(), h.firm().toUtf8(), ident_of(0).toUtf8(), house_fixture::guest_no(900).toUtf8(),
                                today.jdn(), 9);
    decimal sum_code;
    const auto code = [&] {
        free.clear();
        sum_code = {};
        for (g.go_top(); !g.eof(); g.skip())
            if (const auto f = free.figure(hd, g, 0))
                sum_code += *f;
    };
    const auto floor = [&] { raw.run(0); };
    // every night's figure of both sides first
    {
        bench::answer shown;
        free.clear();
        for (g.go_top(); !g.eof(); g.skip())
            if (const auto f = free.figure(hd, g, 0))
                shown.row(static_cast<long long>(g.day(s("regdate")).jdn()), (long long)(*f * decimal(10)).round(0).to_int());
        floor();
        bench::expect_same("(c) scroll, the figures", shown, raw.figures());
    }
    const auto before = ss.counts();
    code();
    counts("scroll 1500 nights", ss, before);
    // cold: another desk's commit before each round drops the room groups both sides keep
    bench::other_desk desk(file);
    bench::compare("(c) scroll 1500 nights, cold", code, floor, 7, {}, [&] { desk.commit(); });
    bench::compare("(c) scroll 1500 nights, warm", code, floor, 7);
    std::printf("(c) scroll 1500 nights: engine calls %d, free figures %s against %lld tenths\n", free.engine_calls(),
                sum_code.to_string().c_str(), raw.sum());
}

// --- (d) a unit's availability over 365 days ---------------------------------------------

void unit_case(house_fixture& h, const QString& file)
{
    db::session& ss = h.session();
    bench::allot_unit_floor raw(file, h.installation()->database_file(s("hqfix")), h.org().toUtf8(), h.firm().toUtf8(),
                                ss.padded(s("s_unit"), s("unitid"), s("U1")).toUtf8());
    f_freebeds fb(ss, &h.config());
    const auto code = [&] { fb.calcunit(h.key(), s("U1")); };
    const auto floor = [&] { raw.run(); };
    // the same answer: every day of the unit's period as the code's work rows hold it
    {
        code();
        bench::answer shown;
        db::cursor& w = ss.at(s("w_unit_quota"));
        const auto trimmed = [&](const char* f) { return xbase::rtrim(w.text(s(f))).toUtf8(); };
        for (w.go_top(); !w.eof(); w.skip())
            shown.row(static_cast<long long>(w.day(s("date")).jdn()), w.text(s("avail")).toUtf8(), (long long)(w.logical(s("lock")) ? 1 : 0),
                      trimmed("info1"), trimmed("info2"));
        floor();
        bench::expect_same("(d) unit 365 days", shown, raw.days());
        std::printf("(d) unit 365 days: %zu days, %lld taken\n", shown.lines().size(),
                    (long long)std::count_if(shown.lines().begin(), shown.lines().end(), [](const QByteArray& l) { return l.contains("|X|"); }));
    }
    const auto before = ss.counts();
    code();
    counts("unit 365 days", ss, before);
    bench::compare("(d) unit 365 days", code, floor, 9);
    std::printf("(d) unit 365 days: floor rows read %lld\n", raw.rows());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    os::clock::set(QDateTime(today.to_qdate(), QTime(9, 0)));
    house_fixture h;
    const auto t0 = std::chrono::steady_clock::now();
    build(h);
    std::printf("built in %.1f s\n", bench::ms_since(t0) / 1000);
    h.open_cursors();
    const QString file = h.root() + s("/DATA_VAR/hqvar.db");
    // `bench_allot b d` runs those cases only
    const QStringList asked = app.arguments().mid(1);
    const auto wanted = [&](const char* c) { return asked.isEmpty() || asked.contains(s(c)); };
    if (wanted("a"))
        save_case(h, file);
    if (wanted("b"))
        float_case(h, file);
    if (wanted("c"))
        scroll_case(h, file);
    if (wanted("d"))
        unit_case(h, file);
    return 0;
}
