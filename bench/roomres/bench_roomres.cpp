// bench_roomres: the room work cursor of a 14-night stay against the raw reads it needs.
//
// A house of 300 rooms and 2,000 beds with 300,000 day rows over two years (paths of 7
// nights, each with one room booking in one of the first 200 rooms). The engine case is book_init for one path; its
// floor reads, through the sqlite3 C API on the same file, the rooms once and the window's
// day rows joined with their room bookings. Rounds interleave engine and floor; the
// median of the per-round ratios is printed.
//
// Then the allocation commands on the same house, with the SQL statements each runs: a new
// allocation of a split path of 60 guests in corridor mode, and a change of a whole path
// from 120 guests to 80 and back to 120.
//
// Output:  <case>: engine <ms> ms, floor <ms> ms, ratio <r>
//          <case>: <ms> ms, <n> statements
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include <QCoreApplication>

#include "engines/f_hq.h"
#include "engines/f_roomres.h"
#include "engines/reservation_context.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "bench_timing.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

using bench::ms_since;

const date first_night = ymd(2030, 1, 1);
const date stay_arrival = ymd(2030, 12, 1);
constexpr int rooms = 300, stay_nights = 14, path_nights = 7, total_days = 730;
constexpr long long day_rows = 300000;

void build(house_fixture& h)
{
    h.house({{QStringLiteral("showf_r"), decimal(30)}});
    db::session& s = h.session();
    db::cursor& room = s.open(QStringLiteral("s_room"), QStringLiteral("gen_room"));
    for (int i = 0; i < rooms; ++i) {
        room.append();
        room.replace(QStringLiteral("org"), h.org());
        room.replace(QStringLiteral("firm"), h.firm());
        room.replace(QStringLiteral("room"), QString::number(1000 + i));
        room.replace(QStringLiteral("bed"), decimal(i < 200 ? 7 : 6));  // 1,400 + 600 = 2,000 beds
        room.replace(QStringLiteral("rtype"), QString::number(i % 8 + 1));
        room.replace(QStringLiteral("building"), i < 150 ? QStringLiteral("A") : QStringLiteral("B"));
        // three floors of two corridors of 25 rooms in each building
        room.replace(QStringLiteral("floor"), QString::number(i % 150 / 50 + 1));
        room.replace(QStringLiteral("corridor"), i % 50 < 25 ? QStringLiteral("N") : QStringLiteral("S"));
    }
    s.save({&room});
    db::cursor& days = s.open(QStringLiteral("s_reser_d"), QStringLiteral("gen_days"));
    db::cursor& hq = s.open(QStringLiteral("s_reser_hq"), QStringLiteral("gen_hq"));
    std::mt19937 rng(7);
    const long long paths = day_rows / path_nights;
    for (long long p = 0; p < paths; ++p) {
        const QString ident = xbase::padr(QStringLiteral("G%1").arg(p), 17);
        const date arrival = first_night.add_days(long(p % (total_days - path_nights)));
        // The other guests in the first 200 rooms: the last 100 (building B, floors 2 and 3)
        // stay free for the allocation cases.
        const QString r = QString::number(1000 + int(rng() % 200));
        for (int n = 0; n < path_nights; ++n) {
            days.append();
            days.replace(QStringLiteral("org"), h.org());
            days.replace(QStringLiteral("firm"), h.firm());
            days.replace(QStringLiteral("ident"), ident);
            days.replace(QStringLiteral("position"), decimal(1));
            days.replace(QStringLiteral("regdate"), arrival.add_days(n));
            days.replace(QStringLiteral("quota"), QStringLiteral("1"));
            days.replace(QStringLiteral("reduce_q"), QStringLiteral("Y"));
            days.replace(QStringLiteral("beds"), decimal(1));
            days.replace(QStringLiteral("match1"), QStringLiteral("GUEST %1").arg(p));
            days.replace(QStringLiteral("reg"), QString::number(p));
        }
        hq.append();
        hq.replace(QStringLiteral("org"), h.org());
        hq.replace(QStringLiteral("firm"), h.firm());
        hq.replace(QStringLiteral("ident"), ident);
        hq.replace(QStringLiteral("position"), decimal(1));
        hq.replace(QStringLiteral("room"), r);
        hq.replace(QStringLiteral("beds"), decimal(1));
        hq.replace(QStringLiteral("sex"), QString::number(int(rng() % 3) + 1));
        if (p % 3000 == 2999)
            s.save({&days, &hq});
    }
    s.save({&days, &hq});
    h.reservation(QStringLiteral("B1"), QStringLiteral("1"), house_fixture::guest_no(1));
    h.path(QStringLiteral("B1"), 1, stay_arrival, stay_nights, 60);
    h.reservation(QStringLiteral("B2"), QStringLiteral("1"), house_fixture::guest_no(2));
    h.path(QStringLiteral("B2"), 1, stay_arrival, stay_nights, 120);
    h.insert(QStringLiteral("s_roompa"), {{QStringLiteral("descript"), QStringLiteral("GROUP")},
                                          {QStringLiteral("do1"), true}, {QStringLiteral("do2"), true}});
}

// SQL statements the session's connection starts (trigger programs included).
struct statement_counter {
    long long n = 0;
    explicit statement_counter(db::session& s) : db_(db::detail::access::of(s).conn->handle())
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &statement_counter::on, this);
    }
    ~statement_counter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    static int on(unsigned, void* self, void*, void*)
    {
        ++static_cast<statement_counter*>(self)->n;
        return 0;
    }

private:
    sqlite3* db_;
};

void put_field(db::session& s, const char* field, const value& v)
{
    s.at(QStringLiteral("s_reser_p")).replace(QString::fromLatin1(field), v);
}

// The rooms once, the window's day rows with their room bookings.
class floor_reader {
public:
    explicit floor_reader(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(file));
        prepare(rooms_, "SELECT building, floor, corridor, room, bed, sparebed, rtype, supply, sanitary, descript, bgcolor, "
                        "dfrom, dto FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY room");
        prepare(days_, "SELECT d.regdate, d.guest_r, d.quota, d.qdays, d.qhours, d.reduce_q, d.ident, d.position, d.match1, "
                       "d.reg, h.room, h.beds, h.bfill, h.info, h.sex, h.mix FROM s_reser_d d JOIN s_reser_hq h "
                       "ON h._del = 0 AND h.org = d.org AND h.firm = d.firm AND h.ident = d.ident AND h.position = d.position "
                       "WHERE d._del = 0 AND d.org = ?1 AND d.firm = ?2 AND d.regdate >= ?3 AND d.regdate <= ?4 "
                       "ORDER BY d.regdate, d.guest_r, d.quota, d.ident, d.position");
    }
    ~floor_reader()
    {
        sqlite3_finalize(rooms_);
        sqlite3_finalize(days_);
        sqlite3_close(db_);
    }
    long long run(const QByteArray& org, const QByteArray& firm)
    {
        long long sum = 0;
        sqlite3_reset(rooms_);
        sqlite3_bind_text(rooms_, 1, org.constData(), int(org.size()), SQLITE_STATIC);
        sqlite3_bind_text(rooms_, 2, firm.constData(), int(firm.size()), SQLITE_STATIC);
        while (sqlite3_step(rooms_) == SQLITE_ROW)
            for (int c = 0; c < 13; ++c)
                sum += sqlite3_column_bytes(rooms_, c);
        sqlite3_reset(days_);
        sqlite3_bind_text(days_, 1, org.constData(), int(org.size()), SQLITE_STATIC);
        sqlite3_bind_text(days_, 2, firm.constData(), int(firm.size()), SQLITE_STATIC);
        sqlite3_bind_int64(days_, 3, stay_arrival.jdn());
        sqlite3_bind_int64(days_, 4, stay_arrival.add_days(stay_nights - 1).jdn());
        while (sqlite3_step(days_) == SQLITE_ROW)
            for (int c = 0; c < 16; ++c)
                sum += sqlite3_column_bytes(days_, c);
        return sum;
    }

private:
    void prepare(sqlite3_stmt*& st, const char* sql)
    {
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* rooms_ = nullptr;
    sqlite3_stmt* days_ = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    os::clock::set(QDateTime(QDate(2030, 11, 1), QTime(9, 0)));
    house_fixture h;
    build(h);
    h.open_cursors();
    engines::reservation_context ctx(h.session(), &h.config(QStringLiteral("s_reser")), QStringLiteral("s_reser"));
    ctx.open_tables();
    f_hq hq(ctx);
    f_roomres rr(ctx, hq);
    const QString key = h.org() + h.firm() + house_fixture::ident(QStringLiteral("B1"));
    h.session().at(QStringLiteral("s_reser")).seek(key);
    h.session().at(QStringLiteral("s_reser_p")).seek(key + QStringLiteral("  1"));
    db::installation inst(h.root(), house_fixture::schema());
    floor_reader floor(inst.database_file(QStringLiteral("hqvar")));
    const QByteArray org = h.org().toUtf8(), firm = h.firm().toUtf8();
    rr.book_init();
    floor.run(org, firm);
    std::vector<double> engine, base, ratio;
    for (int round = 0; round < 15; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        rr.book_init();
        engine.push_back(ms_since(t0));
        t0 = std::chrono::steady_clock::now();
        floor.run(org, firm);
        base.push_back(ms_since(t0));
        ratio.push_back(engine.back() / base.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("book_init 14 nights, 300 rooms: engine %.1f ms, floor %.1f ms, ratio %.2f\n", median(engine), median(base),
                median(ratio));

    // The allocation commands: each round starts from the path as stored.
    db::session& s = h.session();
    for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"})
        s.at(QString::fromLatin1(t)).set_buffering(db::buffering::table);
    auto undo = [&] {
        for (const char* t : {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"})
            s.at(QString::fromLatin1(t)).revert_all();
    };
    auto on_path = [&](const char* tag) {
        const QString k = h.org() + h.firm() + house_fixture::ident(QString::fromLatin1(tag));
        s.at(QStringLiteral("s_reser")).seek(k);
        s.at(QStringLiteral("s_reser_p")).seek(k + QStringLiteral("  1"));
    };
    struct timed {
        std::vector<double> ms;
        std::vector<long long> statements;
        bool ok = true;
        void print(const char* name)
        {
            std::sort(ms.begin(), ms.end());
            std::sort(statements.begin(), statements.end());
            std::printf("%s: %.1f ms, %lld statements%s\n", name, ms[ms.size() / 2], statements[statements.size() / 2],
                        ok ? "" : " (incomplete)");
        }
    };
    auto measure = [&](timed& t, const std::function<bool()>& run) {
        statement_counter count(s);
        const auto t0 = std::chrono::steady_clock::now();
        t.ok = run() && t.ok;
        t.ms.push_back(ms_since(t0));
        t.statements.push_back(count.n);
    };
    timed split60, down, up;
    for (int round = 0; round < 7; ++round) {
        on_path("B1");
        put_field(s, "split", value(true));
        measure(split60, [&] {
            const bool ok = rr.cmd_new({30, 30, 0, 0, 0, 0, 60}, {}, QStringLiteral("GROUP"), false, {}, QStringLiteral("3"));
            return ok;
        });
        undo();
        on_path("B2");
        rr.cmd_new({0, 0, 0, 0, 0, 0, 120}, {}, QString());
        measure(down, [&] { return rr.cmd_change({0, 0, 0, 0, 0, 0, 80}, {}, QString()); });
        measure(up, [&] { return rr.cmd_change({0, 0, 0, 0, 0, 0, 120}, {}, QString()); });
        undo();
    }
    split60.print("cmd_new split path of 60 guests, corridor mode");
    down.print("cmd_change 120 -> 80 guests");
    up.print("cmd_change 80 -> 120 guests");
    return 0;
}
