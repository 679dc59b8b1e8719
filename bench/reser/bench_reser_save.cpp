// bench_reser_save: the reservation's save against the raw SQL of the same rows.
//
// A house of 300 rooms and 2,000 beds with 50,000 guests and 100,000 reservations of three
// nights (300,000 day rows), built by raw inserts into the files. The reservation saved has
// one path of 14 nights in two rooms; each round its guests change on the stay page (3 and 4
// in turn, the board rows' persons following), so the save derives and writes its head, path,
// 14 day rows and stay history with the 14 board rows, and the session's room-booking rule
// re-reads the rooms' nights before the commit.
//
//   save 14 nights 2 rooms   the form's save: reser_save::children() and the write of the
//                            sixteen tables in one transaction. Floor (save_floor.cpp): one
//                            write transaction over hqvar and hqshared on the raw kit's
//                            connections, updating the same rows by record number, each with
//                            the columns the save changed; the rows both leave compared first.
//
// The floor writes the rows the save wrote, so each edit begins by reading them again (as the
// edit button re-reads the record), outside the times. Interleaved rounds, the one first that went second before; medians of the times and of
// the per-round ratios. Output: <case>: layer <ms> ms, raw <ms> ms, ratio <r>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "save_floor.h"
#include "engines/common/buffer_guard.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/reser_tables.h"
#include "engines/reservation/session_rules.h"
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
using xbase::date;
using xbase::decimal;

namespace {

using bench::median;
using bench::ms;

const date first_night = ymd(2030, 1, 1);
const date stay_arrival = ymd(2030, 6, 10);
const int rounds = 31;

std::string pad(const std::string& s, size_t w) { return (s + std::string(w, ' ')).substr(0, w); }
std::string padl(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }
void text(sqlite3_stmt* s, int i, const std::string& t) { sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT); }
long long seconds(const date& d, int hour) { return xbase::datetime::from_parts(d, hour).seconds(); }

// The house's rooms, guests, reservations, paths and day rows, in one transaction on the raw
// kit's joint connection of hqvar and hqshared.
void build(bench::raw_writer& r)
{
    r.exec_kept("BEGIN IMMEDIATE");
    sqlite3_stmt* room = r.prepare("INSERT INTO s_room (org, firm, room, bed, rt) VALUES ('001', '001', ?, ?, 1)");
    for (int i = 1; i <= 300; ++i) {
        text(room, 1, pad("R" + std::to_string(100 + i), 9));
        sqlite3_bind_int64(room, 2, i <= 200 ? 7 : 6);
        bench::run(room);
    }
    sqlite3_stmt* guest = r.prepare("INSERT INTO hqshared.s_guest (org, firm, guest, guestcode, name1, match1) VALUES ('001', '001', ?, 'GC', ?, ?)");
    for (int i = 1; i <= 50000; ++i) {
        text(guest, 1, padl(std::to_string(i), 10));
        text(guest, 2, pad("Guest " + std::to_string(i), 40));
        text(guest, 3, pad("GUEST " + std::to_string(i), 60));
        bench::run(guest);
    }
    sqlite3_stmt* head = r.prepare(
        "INSERT INTO s_reser (org, firm, ident, reg, guest_r, guest_g, guest_i, match1, regcode, store, quota, reduce_q, "
        "arrival, departure, nights, number, n1, count) VALUES ('001', '001', ?1, ?2, ?3, ?3, ?3, ?4, '01', 'Y', '1', 'Y', ?5, ?6, 3, 1, 1, 1)");
    sqlite3_stmt* path = r.prepare(
        "INSERT INTO s_reser_p (org, firm, ident, position, count, arrival, departure, nights, number, n1, beds, b1) "
        "VALUES ('001', '001', ?1, 1, 1, ?2, ?3, 3, 1, 1, 10, 10)");
    sqlite3_stmt* day = r.prepare(
        "INSERT INTO s_reser_d (org, firm, ident, position, regdate, guest_r, quota, reduce_q, regcode, reg, beds, number, n1, b1) "
        "VALUES ('001', '001', ?1, 1, ?2, ?3, '1', 'Y', '01', ?4, 10, 1, 1, 10)");
    for (int i = 0; i < 100000; ++i) {
        const std::string ident = pad("B" + std::to_string(1000000 + i), 17), reg = padl(std::to_string(100 + i), 10);
        const std::string g = padl(std::to_string(1 + i % 50000), 10);
        const date a = first_night.add_days(i % 600);
        text(head, 1, ident), text(head, 2, reg), text(head, 3, g), text(head, 4, pad("GUEST " + std::to_string(1 + i % 50000), 60));
        sqlite3_bind_int64(head, 5, seconds(a, 14)), sqlite3_bind_int64(head, 6, seconds(a.add_days(3), 10));
        bench::run(head);
        text(path, 1, ident);
        sqlite3_bind_int64(path, 2, seconds(a, 14)), sqlite3_bind_int64(path, 3, seconds(a.add_days(3), 10));
        bench::run(path);
        for (int n = 0; n < 3; ++n) {
            text(day, 1, ident), sqlite3_bind_int64(day, 2, a.add_days(n).jdn()), text(day, 3, g), text(day, 4, reg);
            bench::run(day);
        }
    }
    r.exec_kept("COMMIT");
}

// The form's side over its own session: the tables by alias, the engine and the save.
struct desk {
    db::session ss;
    nelv n;
    engines::common::reservation_context ctx;
    bool opened;
    f_hq hq;
    engines::reservation::reser_save save;

    static db::session_options options()
    {
        db::session_options o;
        o.triggers = engines::reservation::session_rules();
        return o;
    }
    static bool open_all(engines::common::reservation_context& c)
    {
        c.open_tables();
        engines::reservation::reser_tables::open(c.session());
        return true;
    }
    // Warnings are not shown in a benchmark.
    static engines::reservation::reser_save::host quiet()
    {
        engines::reservation::reser_save::host h;
        h.warning = [](const QString&) {};
        return h;
    }
    explicit desk(std::shared_ptr<const db::installation> inst)
        : ss(std::move(inst), options()),
          n(ss, {QStringLiteral("s_reser"), true, QStringLiteral("001"), QStringLiteral("001")}),
          ctx(ss, &n, QStringLiteral("s_reser"), framework::g()),
          opened(open_all(ctx)),
          hq(ctx),
          save(ctx, hq, quiet())
    {
        ss.at(QStringLiteral("s_firm")).seek(QStringLiteral("001001"));
    }
    db::cursor& c(const char* alias) { return ss.at(QString::fromLatin1(alias)); }
    // The stay page's change of guests, as edit mode begins and the user types.
    void guests(long long number)
    {
        // the floor wrote the same rows meanwhile: edit mode starts from what is stored
        for (db::cursor* k : save.tables().in_order())
            k->refresh();
        const QString key = QStringLiteral("001001") + house_fixture::ident(QStringLiteral("BENCH"));
        c("s_reser").seek(key);
        c("s_reser_p").seek(key);
        save.addchildbefore(QStringLiteral("E"));
        for (const char* f : {"number", "n1"})
            c("s_reser_p").replace(QString::fromLatin1(f), decimal(number));
        // the stay page brings the board rows' persons in line
        hq.boardrecords();
        hq.boardcreate(QStringLiteral("G"));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::g() = {};
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    framework::g().user.g_user = xbase::padr(QStringLiteral("BENCH"), 10);
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));

    house_fixture h;
    h.house();
    QString type(60, u' ');
    type[1] = u'Y', type[5] = u'Y', type[40] = u'Y';
    h.code(QStringLiteral("regcode"), QStringLiteral("01"), type);
    auto t0 = std::chrono::steady_clock::now();
    {
        const db::installation& inst = *h.session().inst_ptr();
        bench::raw_files files({{"hqvar", inst.database_file(QStringLiteral("hqvar"))},
                                {"hqshared", inst.database_file(QStringLiteral("hqshared"))}});
        build(files.joint());
    }
    std::printf("data: 300 rooms, 50,000 guests, 100,000 reservations, 300,000 day rows in %.1f s\n",
                bench::ms_since(t0) / 1000);

    // The reservation saved: 14 nights, 4 beds in two rooms, board kept.
    const QString ident = house_fixture::ident(QStringLiteral("BENCH"));
    h.reservation(QStringLiteral("BENCH"), QStringLiteral("99"), house_fixture::guest_no(7),
                  {{QStringLiteral("guest_i"), house_fixture::guest_no(7)}, {QStringLiteral("regcode"), QStringLiteral("01")},
                   {QStringLiteral("store"), QStringLiteral("Y")}, {QStringLiteral("quota"), QStringLiteral("1")},
                   {QStringLiteral("reduce_q"), QStringLiteral("Y")}, {QStringLiteral("boardstore"), QStringLiteral("Y")},
                   {QStringLiteral("count"), decimal(1)}});
    h.path(QStringLiteral("BENCH"), 1, stay_arrival, 14, 3,
           {{QStringLiteral("beds"), decimal(4)}, {QStringLiteral("b1"), decimal(4)}, {QStringLiteral("boardtype"), QStringLiteral("HP")}});
    for (const char* room : {"R101", "R102"})
        h.booking(QStringLiteral("BENCH"), 1, QString::fromLatin1(room), {{QStringLiteral("beds"), decimal(2)}, {QStringLiteral("info"), QStringLiteral("12")}});

    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        desk earlier(h.session().inst_ptr());
        earlier.guests(3);
        if (!earlier.save.save())
            qFatal("save: %s", qPrintable(earlier.hq.last_error()));
    }
    desk d(h.session().inst_ptr());
    long long number = 3;
    d.guests(number);
    if (!d.save.save())
        qFatal("save: %s", qPrintable(d.hq.last_error()));

    // What one save writes, by table and record number, for the floor.
    d.guests(number = 4);
    if (!d.save.children())
        qFatal("save: %s", qPrintable(d.hq.last_error()));
    std::map<QString, std::vector<long long>> written;
    size_t rows = 0;
    for (db::cursor* c : d.save.tables().in_order())
        for (long long rec : c->pending_rows())
            written[c->table()].push_back(rec), ++rows;
    d.save.write();
    for (const auto& [table, recs] : written)
        for (long long rec : recs)
            if (rec < 0)
                qFatal("a save of the unchanged reservation appends to %s", qPrintable(table));
    std::printf("one save writes %zu rows:", rows);
    for (const auto& [table, recs] : written)
        std::printf(" %s %zu", qPrintable(table), recs.size());
    std::printf("\n");

    // The floor: the same rows, each with the columns the save changed, in one transaction.
    static const std::map<QString, QByteArray> changed{{QStringLiteral("s_reser"), "number = ?1, n1 = ?1, cdate = ?2, history = history || ?4"},
                                                      {QStringLiteral("s_reser_p"), "number = ?1, numberbook = ?1, n1 = ?1, cdate = ?2"},
                                                      {QStringLiteral("s_reser_d"), "number = ?1, numberbook = ?1, n1 = ?1"},
                                                      {QStringLiteral("s_reser_bo"), "quantity = ?1, number = ?1, cdate = ?2"},
                                                      {QStringLiteral("s_guest_st"), "number = ?1, total = ?1 * (departure - arrival), cdate = ?2"}};
    const db::installation& inst = *h.session().inst_ptr();
    bench::save_floor floor(inst.database_file(QStringLiteral("hqvar")), inst.database_file(QStringLiteral("hqshared")));
    for (const auto& [table, recs] : written) {
        const auto it = changed.find(table);
        floor.add((table == u"s_guest_st" ? "hqshared." : "") + table.toUtf8(), it == changed.end() ? "cdate = ?2" : it->second, recs);
    }
    const long long stamp = os::clock::now_value().seconds();
    const auto layer_save = [&] {
        if (!d.save.children())
            qFatal("save: %s", qPrintable(d.hq.last_error()));
        d.save.write();
    };

    // The same rows both sides leave: the save from 4 guests to 3, then the floor's; the
    // line each save adds to the head's history learnt from the code's saves.
    const long long head = written.at(QStringLiteral("s_reser")).front();
    std::map<long long, QByteArray> note;
    const auto history = [&] { return floor.text_of("s_reser", head, "history"); };
    {
        QByteArray was = history();
        d.guests(number = 3);
        layer_save();
        const bench::answer code = floor.rows();
        note[3] = history().mid(was.size());
        was = history();
        d.guests(number = 4);
        layer_save();
        note[4] = history().mid(was.size());
        was = history();
        floor.write(number = 3, stamp, note[3]);
        bench::expect_same("save 14 nights 2 rooms", code, floor.rows());
        if (history() != was + note[3] || note[3].isEmpty())
            qFatal("save: the floor's history is not the save's");
    }
    // Each side writes the other number of guests than is stored, so that each save changes
    // its rows.
    const auto floor_save = [&] {
        number = 7 - number;
        floor.write(number, stamp, note[number]);
    };
    std::vector<double> l, f, q;
    for (int i = 0; i < rounds; ++i) {
        double a, b;
        if (i % 2) {
            b = ms(floor_save);
            d.guests(number = 7 - number);
            a = ms(layer_save);
        } else {
            d.guests(number = 7 - number);
            a = ms(layer_save);
            b = ms(floor_save);
        }
        l.push_back(a), f.push_back(b), q.push_back(a / b);
    }
    if (qEnvironmentVariableIsSet("BENCH_RESER_SPLIT")) {
        std::vector<double> c, w;
        for (int i = 0; i < rounds; ++i) {
            d.guests(number = 7 - number);
            c.push_back(ms([&] { d.save.children(); }));
            w.push_back(ms([&] { d.save.write(); }));
        }
        std::printf("children %.2f ms, write %.2f ms\n", median(c), median(w));
        std::map<std::string, std::vector<double>> parts;
        for (int i = 0; i < rounds; ++i) {
            d.guests(number = 7 - number);
            parts["guard"].push_back(ms([&] { engines::common::buffer_guard g(d.ss); }));
            parts["days"].push_back(ms([&] { d.hq.allpath(QStringLiteral("THIS.checkin()"), QStringLiteral("THIS.resdcreate()")); }));
            parts["invoice"].push_back(ms([&] { d.hq.invoice(); }));
            parts["pinad"].push_back(ms([&] { d.hq.allpath(QStringLiteral("THIS.pinad()"), QStringLiteral("THIS.history()")); }));
            parts["terms"].push_back(ms([&] { d.hq.creditdue(); d.hq.expire(); d.hq.cancel(); d.hq.bdate(); d.hq.wait(); d.hq.pricelist(); }));
            parts["billing"].push_back(ms([&] { d.save.bill_heads(); d.save.billing_state(true); d.save.billing_state(false); }));
            parts["history"].push_back(ms([&] { d.hq.allpath(QStringLiteral("THIS.write_guest_st()")); }));
            parts["attr"].push_back(ms([&] { d.hq.allpath(QStringLiteral("THIS.attrboard()")); }));
            for (db::cursor* k : d.save.tables().in_order())
                k->revert_all();
        }
        for (const auto& [name, v] : parts)
            std::printf("  %s %.2f ms\n", name.c_str(), median(v));
    }
    std::printf("save 14 nights 2 rooms: layer %.2f ms, raw %.2f ms, ratio %.2f (goal 2)\n", median(l), median(f), median(q));
    return 0;
}
