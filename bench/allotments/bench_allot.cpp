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
//   transaction); floor: the raw insert of the same 3,001 rows in one transaction.
// - (b) float: engines::allotments::allotment_float::run over the year; floor: per night the raw grouped
//   read of the house's beds and one read per floating holder, then per floating allotment
//   the update of its day row and its placeholder row, one transaction a night.
// - (c) scroll: the day page's free figure of all 1,500 nights of the longest allotment
//   (engines::allotments::allotment_free, free figures on, a linked bed sub-quota); floor
//   (allot_free_floor.cpp): the raw free count over the allotment's nights, the night's other
//   sub-quotas added back, converted and rounded alike; every night's figure compared first;
//   cold (another desk's commit before each round) and warm.
// - (d) unit: f_freebeds::calcunit of a unit of four rooms over 365 days; floor: the raw
//   reads of the unit's rooms' bookings on their own paths' nights, the closing periods and
//   the unit's day rows.
//
// `bench_allot c d` runs the cases named only.
//
// Output:  <case>: layer <ms> ms, raw <ms> ms, ratio <r>   then the statements and rows the
// layer's side read (a full scan per night would show as rows in the hundreds of thousands).
// Goals: ratio 1.5 for (a) and (c), 2 for (b) and (d); (a) under 1 s, (b) under 5 s.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <QCoreApplication>

#include "allot_free_floor.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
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
    bench::raw_writer raw(file);
    sqlite3_stmt* del_days = raw.prepare("DELETE FROM s_quota_d WHERE ident = ?1");
    sqlite3_stmt* del_holds = raw.prepare("DELETE FROM s_reser_d WHERE ident = ?1");
    sqlite3_stmt* del_head = raw.prepare("DELETE FROM s_quota WHERE ident = ?1");
    sqlite3_stmt* ins_head = raw.prepare("INSERT INTO s_quota (org, firm, ident, reg, arrival, departure, nights, store, quota) "
                                         "VALUES ('001', '001', ?1, ?2, ?3, ?4, 1500, 'Y', '0')");
    sqlite3_stmt* ins_day = raw.prepare("INSERT INTO s_quota_d (org, firm, ident, regdate, quota_0, quota_6, user, wdate, cdate) "
                                        "VALUES ('001', '001', ?1, ?2, 2, 1, 'BENCH     ', ?3, ?3)");
    sqlite3_stmt* ins_hold = raw.prepare("INSERT INTO s_reser_d (org, firm, ident, position, regdate, guest_r, reg, quota, reduce_q, "
                                         "regcode, beds, rt1, user) VALUES ('001', '001', ?1, 1, ?2, '       901', ?3, '0', 'Y', '33', 2, 1, "
                                         "'BENCH     ')");
    const xbase::date first = ymd(2030, 2, 1);
    int round = 0;
    std::unique_ptr<db::session> ss;
    std::unique_ptr<engines::allotments::allotment_store> st;
    QString ident;
    const auto prepare = [&] {
        ident = xbase::padr(QStringLiteral("QB%1").arg(++round), 17);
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
    const auto remove = [&] {
        const QByteArray id = ident.toUtf8();
        for (sqlite3_stmt* d : {del_days, del_holds, del_head}) {
            sqlite3_bind_text(d, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_step(d);
            sqlite3_reset(d);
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
        ident = xbase::padr(QStringLiteral("QR%1").arg(++round), 17);
        const QByteArray id = ident.toUtf8(), reg = QStringLiteral("R%1").arg(round).toUtf8();
        raw.exec_kept("BEGIN IMMEDIATE");
        sqlite3_bind_text(ins_head, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_head, 2, reg.constData(), int(reg.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins_head, 3, first.jdn());
        sqlite3_bind_int64(ins_head, 4, first.add_days(1500).jdn());
        sqlite3_step(ins_head);
        sqlite3_reset(ins_head);
        for (int n = 0; n < 1500; ++n) {
            sqlite3_bind_text(ins_day, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins_day, 2, first.add_days(n).jdn());
            sqlite3_bind_text(ins_day, 3, "20300101090000", -1, SQLITE_STATIC);
            if (sqlite3_step(ins_day) != SQLITE_DONE)
                qFatal("floor: day row");
            sqlite3_reset(ins_day);
            sqlite3_bind_text(ins_hold, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins_hold, 2, first.add_days(n).jdn());
            sqlite3_bind_text(ins_hold, 3, reg.constData(), int(reg.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(ins_hold) != SQLITE_DONE)
                qFatal("floor: placeholder row");
            sqlite3_reset(ins_hold);
        }
        raw.exec_kept("COMMIT");
    };
    // each side starts from the same table: the rows of the round go again before the next
    const auto between = [&] {
        remove();
        st.reset();
        ss.reset();
        prepare();
    };
    prepare();
    bench::compare("(a) save 1500 nights", code, floor, 7, {}, between);
}

// --- (b) the floating run over the year --------------------------------------------------

void float_case(house_fixture& h, const QString& file)
{
    bench::raw_writer raw(file);
    // the counts before the run, to be put back before each side runs again
    raw.exec("CREATE TEMP TABLE kept (r INTEGER PRIMARY KEY, q)");
    raw.exec("INSERT INTO kept SELECT rowid, quota_0 FROM s_quota_d WHERE float0 <> 0");
    raw.exec("CREATE TEMP TABLE kept_d (r INTEGER PRIMARY KEY, b)");
    raw.exec("INSERT INTO kept_d SELECT rowid, beds FROM s_reser_d WHERE position = 1 AND ident LIKE 'Q0%'");
    const auto restore = [&] {
        raw.exec("UPDATE s_quota_d SET quota_0 = (SELECT q FROM kept WHERE r = s_quota_d.rowid) WHERE rowid IN (SELECT r FROM kept)");
        raw.exec("UPDATE s_reser_d SET beds = (SELECT b FROM kept_d WHERE r = s_reser_d.rowid) WHERE rowid IN (SELECT r FROM kept_d)");
    };
    sqlite3_stmt* house = raw.prepare("SELECT SUM(beds) FROM s_reser_d WHERE _del = 0 AND org = '001' AND firm = '001' AND regdate = ?1");
    sqlite3_stmt* holder = raw.prepare("SELECT SUM(beds) FROM s_reser_d WHERE _del = 0 AND org = '001' AND firm = '001' AND regdate = ?1 AND guest_r = ?2");
    // the floating nights, read once as the run reads them
    sqlite3_stmt* floats = raw.prepare("SELECT regdate, ident, quota_0 FROM s_quota_d WHERE _del = 0 AND org = '001' AND firm = '001' "
                                       "AND regdate >= ?1 AND float0 <> 0 ORDER BY regdate, ident");
    sqlite3_stmt* upd_day = raw.prepare("UPDATE s_quota_d SET quota_0 = ?3, cdate = '20300101090000' WHERE _del = 0 AND org = '001' AND "
                                        "firm = '001' AND ident = ?1 AND regdate = ?2");
    sqlite3_stmt* upd_hold = raw.prepare("UPDATE s_reser_d SET beds = ?3 WHERE _del = 0 AND org = '001' AND firm = '001' AND "
                                         "ident = ?1 AND position = 1 AND regdate = ?2");
    long long floor_rows = 0, floor_statements = 0;
    const auto floor = [&] {
        floor_rows = floor_statements = 0;
        std::map<long long, std::vector<std::pair<std::string, long long>>> by_night;
        sqlite3_bind_int64(floats, 1, today.jdn());
        while (sqlite3_step(floats) == SQLITE_ROW) {
            ++floor_rows;
            by_night[sqlite3_column_int64(floats, 0)].emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(floats, 1)),
                                                                  sqlite3_column_int64(floats, 2));
        }
        sqlite3_reset(floats);
        ++floor_statements;
        for (const auto& [night, f] : by_night) {
            raw.exec_kept("BEGIN IMMEDIATE");
            sqlite3_bind_int64(house, 1, night);
            bench::raw_db::read_all(house, floor_rows);
            sqlite3_reset(house);
            ++floor_statements;
            for (const auto& [ident, q] : f) {
                const int a = std::stoi(ident.substr(1, 4));
                const QByteArray g = house_fixture::guest_no(900 + a).toUtf8();
                sqlite3_bind_int64(holder, 1, night);
                sqlite3_bind_text(holder, 2, g.constData(), int(g.size()), SQLITE_TRANSIENT);
                bench::raw_db::read_all(holder, floor_rows);
                sqlite3_reset(holder);
                for (sqlite3_stmt* u : {upd_day, upd_hold}) {
                    sqlite3_bind_text(u, 1, ident.c_str(), int(ident.size()), SQLITE_TRANSIENT);
                    sqlite3_bind_int64(u, 2, night);
                    sqlite3_bind_int64(u, 3, q + 1);
                    sqlite3_step(u);
                    sqlite3_reset(u);
                }
                floor_statements += 3;
            }
            raw.exec_kept("COMMIT");
        }
    };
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
    bench::compare("(b) float 365 days", code, floor, 3, {}, restore);
    std::printf("(b) float 365 days: nights saved %d; floor statements %lld, rows read %lld\n", nights, floor_statements, floor_rows);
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
    bench::raw_db raw(file);
    sqlite3_stmt* unit = raw.prepare("SELECT rooms FROM s_unit WHERE _del = 0 AND org = '001' AND firm = '001' AND unitid = 'U1      '");
    sqlite3_stmt* booked = raw.prepare(
        "SELECT d.regdate FROM s_reser_hq q CROSS JOIN s_reser_d d ON d._del = 0 AND d.org = q.org AND d.firm = q.firm AND "
        "d.ident = q.ident AND d.position = q.position WHERE q._del = 0 AND q.org = '001' AND q.firm = '001' AND q.room IN ('100      ', '101      ', '102      ', '103      ') "
        "AND d.regdate BETWEEN ?1 AND ?2");
    sqlite3_stmt* closed = raw.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = '001' AND firm = '001'");
    sqlite3_stmt* days = raw.prepare("SELECT date, lock, info1, info2 FROM s_unit_quota WHERE _del = 0 AND org = '001' AND firm = '001' AND unitid = 'U1      '");
    long long rows = 0;
    const auto floor = [&] {
        rows = 0;
        bench::raw_db::read_all(unit, rows);
        sqlite3_reset(unit);
        sqlite3_bind_int64(booked, 1, today.jdn());
        sqlite3_bind_int64(booked, 2, today.add_days(364).jdn());
        bench::raw_db::read_all(booked, rows);
        sqlite3_reset(booked);
        bench::raw_db::read_all(closed, rows);
        sqlite3_reset(closed);
        bench::raw_db::read_all(days, rows);
        sqlite3_reset(days);
    };
    db::session& ss = h.session();
    f_freebeds fb(ss, &h.config());
    const auto code = [&] { fb.calcunit(h.key(), s("U1")); };
    const auto before = ss.counts();
    code();
    counts("unit 365 days", ss, before);
    bench::compare("(d) unit 365 days", code, floor, 9);
    std::printf("(d) unit 365 days: floor rows read %lld\n", rows);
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
