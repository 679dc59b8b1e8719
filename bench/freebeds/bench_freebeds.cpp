// bench_freebeds: the availability counts against the best raw plans for the same answer.
//
// Builds a hostel of 150 beds in 8 room types and a hotel of 400 rooms in 15 types with
// about 500,000 day rows over three years (bookings, allotment placeholder rows with
// release rules, closing periods). calculate for 1, 31 and 367 nights runs interleaved,
// round by round, with two raw plans of its answer on the raw kit's connection to the same
// file (calculate_floor.cpp: typed column reads, prepared once), both checked equal to the engine's
// figures first: the per-night totals with the holders' allotment rows (the floor), and
// the walk over the window's day rows. Like the engine, the raw plans keep the house's room
// groups between calls (read again when the file's data version moves) and read under one
// read transaction a call; the rounds alternate which side goes first. The engine keeps its
// last answer: calculate runs cold (another desk's commit to the file before each side's
// call drops it) and warm (the same request on unchanged data); the goal holds for cold. The
// figures are medians, the ratios the medians of the rounds' ratios; the sizes are printed
// beside them.
// calcrtypeex 31 and calcdetailex 365 run the same way, cold and warm, against the raw count
// from the per-type night totals and the holders' nights (type_totals_floor.cpp, the floor) and
// against one range read of the window's day rows counted per type (day_rows_floor.cpp), both
// answers (the free units and open allotment of every night and column) compared with the
// engine's first.
//
// Then the cost of the totals' triggers on raw inserts of 7 and 10,000 day rows.
//
// Output, one line per case:  <case>: engine <ms> ms, floor <ms> ms, ratio <r> (<size>, <n> day rows)
// and for 367 nights:          <case>: engine <ms> ms, walk <ms> ms, speedup <s>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "bench_other_desk.h"
#include "bench_raw.h"
#include "calculate_floor.h"
#include "day_rows_floor.h"
#include "type_totals_floor.h"
#include "bench_timing.h"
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
using xbase::date;
using xbase::decimal;

namespace {

using bench::ms_since;
using bench::median;

const date data_first = ymd(2029, 1, 1);
const date data_last = ymd(2031, 12, 31);
const date window = ymd(2030, 1, 1);

long long engines_units(const decimal& d) { return static_cast<long long>(d.rescale(3).mantissa()); }

struct house_shape {
    QString firm;
    bool hotel;
    int rooms;
    int beds_per_room;
    int types;
    int arrivals_per_day;
};

// Day rows are written through the layer in batches, in one transaction per batch.
class generator {
public:
    explicit generator(house_fixture& h) : h_(h), days_(h.session().open(QStringLiteral("s_reser_d"), QStringLiteral("gen_days")))
    {
        for (const char* f : {"org", "firm", "ident", "position", "regdate", "guest_r", "quota", "reduce_q", "qdays",
                              "qhours", "beds", "number", "regcode"})
            idx_.push_back(days_.field_index(QString::fromLatin1(f)));
        for (int t = 1; t <= 15; ++t)
            rt_.push_back(days_.field_index(QStringLiteral("rt%1").arg(t)));
    }

    struct row {
        QString firm, ident, guest_r, quota = QStringLiteral("1"), reduce_q = QStringLiteral("Y");
        date night;
        decimal beds;
        long long number = 1;
        int qdays = 0, qhours = 0, type = 0;
        decimal units;
    };

    void add(const row& r)
    {
        days_.append();
        days_.replace(idx_[0], xbase::value(h_.org()));
        days_.replace(idx_[1], xbase::value(r.firm));
        days_.replace(idx_[2], xbase::value(r.ident));
        days_.replace(idx_[3], xbase::value(decimal(1)));
        days_.replace(idx_[4], xbase::value(r.night));
        days_.replace(idx_[5], xbase::value(r.guest_r));
        days_.replace(idx_[6], xbase::value(r.quota));
        days_.replace(idx_[7], xbase::value(r.reduce_q));
        days_.replace(idx_[8], xbase::value(decimal(r.qdays)));
        days_.replace(idx_[9], xbase::value(decimal(r.qhours)));
        days_.replace(idx_[10], xbase::value(r.beds));
        days_.replace(idx_[11], xbase::value(decimal(r.number)));
        days_.replace(idx_[12], xbase::value(QStringLiteral("01")));
        if (r.type > 0)
            days_.replace(rt_[size_t(r.type - 1)], xbase::value(r.units));
        if (++pending_ == 20000)
            flush();
        ++total_;
    }

    void flush()
    {
        if (pending_ == 0)
            return;
        h_.session().save({&days_});
        pending_ = 0;
    }

    long long total() const { return total_; }

private:
    house_fixture& h_;
    db::cursor& days_;
    std::vector<int> idx_, rt_;
    int pending_ = 0;
    long long total_ = 0;
};

void build_house(house_fixture& h, generator& gen, const house_shape& shape, std::mt19937& rng)
{
    h.house_of(h.org(), shape.firm, {{QStringLiteral("housetype2"), shape.hotel ? QStringLiteral("   Z") : QString()}});
    for (int i = 0; i < shape.rooms; ++i) {
        date dfrom, dto;
        if (i == 0)
            dfrom = ymd(2030, 3, 1);
        if (i == 1)
            dto = ymd(2030, 9, 30);
        if (i == 2) {
            dfrom = ymd(2029, 6, 1);
            dto = ymd(2031, 5, 31);
        }
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("firm"), shape.firm},
                                            {QStringLiteral("room"), QStringLiteral("%1").arg(100 + i)},
                                            {QStringLiteral("bed"), decimal(shape.beds_per_room)},
                                            {QStringLiteral("rt"), decimal(i % shape.types + 1)},
                                            {QStringLiteral("dfrom"), dfrom},
                                            {QStringLiteral("dto"), dto}});
    }
    h.insert(QStringLiteral("s_closed"), {{QStringLiteral("firm"), shape.firm},
                                          {QStringLiteral("dfrom"), ymd(2030, 11, 2)},
                                          {QStringLiteral("dto"), ymd(2030, 11, 12)}});
    h.insert(QStringLiteral("s_closed"), {{QStringLiteral("firm"), shape.firm}, {QStringLiteral("dfrom"), ymd(2031, 12, 20)}});

    // Allotment holders: placeholder rows every night, some with a release rule.
    const int holders = shape.hotel ? 6 : 3;
    for (int a = 0; a < holders; ++a) {
        const QString ident = xbase::padr(QStringLiteral("Q%1%2").arg(shape.firm).arg(a), 17);
        for (date d = data_first; d <= data_last; d = d.add_days(1)) {
            generator::row r;
            r.firm = shape.firm;
            r.ident = ident;
            r.guest_r = house_fixture::guest_no(900 + a);
            r.quota = QStringLiteral("0");
            r.night = d;
            r.beds = shape.hotel ? 8 : 6;
            r.type = a % shape.types + 1;
            r.units = r.beds;
            r.qdays = a % 2 ? 7 : 0;
            r.qhours = a % 2 ? 18 : 0;
            gen.add(r);
        }
    }

    std::uniform_int_distribution<int> nights(1, 7), guests(1, 5000), beds(1, 3), pct(0, 99), type(1, shape.types);
    long long n = 0;
    for (date arrival = data_first; arrival <= data_last; arrival = arrival.add_days(1)) {
        for (int i = 0; i < shape.arrivals_per_day; ++i) {
            const int len = nights(rng);
            const int p = pct(rng);
            generator::row r;
            r.firm = shape.firm;
            r.ident = xbase::padr(QStringLiteral("R%1%2").arg(shape.firm).arg(++n), 17);
            r.guest_r = p < 10 ? house_fixture::guest_no(900 + p % holders) : house_fixture::guest_no(guests(rng));
            r.reduce_q = p >= 95 ? QStringLiteral("N") : QStringLiteral("Y");
            r.beds = shape.hotel ? 1 : beds(rng);
            r.number = r.beds.to_int() + (p % 2);
            r.type = type(rng);
            r.units = shape.hotel ? decimal(1) : r.beds;
            for (int k = 0; k < len; ++k) {
                r.night = arrival.add_days(k);
                if (r.night > data_last)
                    break;
                gen.add(r);
            }
        }
    }
}

// The rounds of a case: fewer for the long windows, the most for a night's count, whose
// tens of microseconds swing most from round to round.
int rounds_of(int nights) { return nights > 100 ? 9 : nights > 1 ? 101 : 401; }

// The engine and its raw plans in `rounds` rounds, another desk's commit before each side's
// call where `cold` is given (the engine's kept answer is dropped, and every side's connection
// drops its pages); the engine and the first raw plan (the floor) take turns at going first,
// the other plans follow. Each side's times, the engine's first. Each call follows a commit
// of its own: the first reader after a commit pays what the system does once for all readers
// (the file's access time, the removed journal looked up, the caches the commit left cold),
// a third of a one-night count, and with one commit a round the per-round ratios fell in two
// heaps, by which side went first, and their median swung between them from run to run.
std::vector<std::vector<double>> rounds_against(int rounds, bench::other_desk* cold, const std::function<void()>& engine,
                                                const std::vector<std::function<void()>>& raws)
{
    std::vector<std::vector<double>> t(raws.size() + 1);
    const auto timed = [&](const std::function<void()>& f) {
        if (cold)
            cold->commit();
        return bench::ms(f);
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0)
            t[0].push_back(timed(engine));
        t[1].push_back(timed(raws[0]));
        if (round % 2 == 1)
            t[0].push_back(timed(engine));
        for (size_t i = 1; i < raws.size(); ++i)
            t[i + 1].push_back(timed(raws[i]));
    }
    return t;
}

// The median of the rounds' ratios a / b.
double median_ratio(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(a[i] / std::max(b[i], 0.001));
    return median(r);
}

// What the totals' triggers add to a save: the same inserts of day rows (each save its own
// transaction) into s_reser_d and into a twin table with the same columns and indexes but
// no triggers, interleaved, on one connection of the raw kit; the medians of the rounds'
// ratios. A save through the layer does more around the same writes, so its share of the
// triggers is smaller.
void trigger_cost(const QString& file)
{
    bench::raw_writer writer(file);
    sqlite3* const db = writer.handle();
    auto exec = [&](const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("trigger cost: %s (%s)", err, sql.c_str());
    };
    // The twin: the table's and its indexes' own statements under another name.
    std::vector<std::string> ddl;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE tbl_name = 's_reser_d' AND type IN ('table', 'index') AND sql IS NOT NULL"
                           " ORDER BY type DESC", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        for (size_t at; (at = sql.find("s_reser_d")) != std::string::npos;)
            sql.replace(at, 9, "twin_days");
        ddl.push_back(sql);
    }
    sqlite3_finalize(st);
    for (const std::string& sql : ddl)
        exec(sql);
    long long next = 1;
    auto insert = [&](const char* table, int rows) {
        const std::string sql = std::string("INSERT INTO ") + table
                                + " (org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number, rt1)"
                                  " VALUES ('001', '002', ?1, 1, ?2, '      4711', '1', 'Y', 10, 1, 1000)";
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &ins, nullptr);
        exec("BEGIN IMMEDIATE");
        for (int i = 0; i < rows; ++i) {
            const std::string ident = "T" + std::to_string(next);
            sqlite3_bind_text(ins, 1, ident.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 2, ymd(2030, 1, 1).jdn() + (next % 700));
            ++next;
            if (sqlite3_step(ins) != SQLITE_DONE)
                qFatal("trigger cost: %s", sqlite3_errmsg(db));
            sqlite3_reset(ins);
        }
        exec("COMMIT");
        sqlite3_finalize(ins);
    };
    for (int rows : {7, 10000}) {
        std::vector<double> with, without, ratio;
        for (int round = 0; round < (rows == 7 ? 41 : 7); ++round) {
            auto t0 = std::chrono::steady_clock::now();
            insert("s_reser_d", rows);
            with.push_back(ms_since(t0));
            t0 = std::chrono::steady_clock::now();
            insert("twin_days", rows);
            without.push_back(ms_since(t0));
            ratio.push_back(with.back() / std::max(without.back(), 0.001));
        }
        std::printf("save of %d day rows: with the totals %.2f ms, without %.2f ms, ratio %.2f\n", rows, median(with),
                    median(without), median(ratio));
    }
}

QString rt_columns()
{
    QStringList c;
    for (int t = 1; t <= 15; ++t)
        c << QStringLiteral("rt%1").arg(t);
    return c.join(QStringLiteral(", "));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::g().inst.g_rtex = true;
    // Release rules count from the calendar date; a fixed clock keeps runs comparable.
    os::clock::set(QDateTime(QDate(2029, 12, 28), QTime(10, 0)));

    house_fixture h(QStringLiteral("001"), QStringLiteral("001"));
    if (qEnvironmentVariableIsSet("BENCH_FREEBEDS_PRINT_ROOT"))
        std::printf("installation: %s\n", qPrintable(h.root()));
    long long day_rows = 0;
    std::mt19937 rng(20300101);
    auto t0 = std::chrono::steady_clock::now();
    {
        generator gen(h);
        build_house(h, gen, {QStringLiteral("001"), false, 25, 6, 8, 30}, rng);  // hostel, 150 beds
        build_house(h, gen, {QStringLiteral("002"), true, 400, 2, 15, 86}, rng);  // hotel, 400 rooms
        gen.flush();
        h.session().close(QStringLiteral("gen_days"));
        std::printf("data: %lld day rows in %.1f s\n", gen.total(), ms_since(t0) / 1000);
        day_rows = gen.total();
    }
    const auto in_beds = [](int t) { return t > 4 && t <= 8; };   // the room types counted in beds
    for (int t = 1; t <= 15; ++t)
        h.code(QStringLiteral("rtype"), QString::number(t, 16).toUpper(), in_beds(t) ? QStringLiteral("        B") : QString());
    h.open_cursors();

    db::session& s = h.session();
    f_freebeds fb(s, &h.config(QStringLiteral("a_year")));
    bench::type_totals_floor by_totals(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), 15);
    bench::day_rows_floor day_walk(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    bench::calculate_floor raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    bench::other_desk desk(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    const QString count_fields = QStringLiteral("regdate, guest_r, quota, reduce_q, qdays, qhours, beds");
    const QString type_fields = QStringLiteral("regdate, guest_r, quota, reduce_q, qdays, qhours, ") + rt_columns();
    const QString detail_fields = type_fields + QStringLiteral(", beds");

    struct bench_case {
        const char* name;
        int nights;
        void (f_freebeds::*method)();
        const QString* fields;
    };
    const bench_case cases[] = {
        {"calculate 1", 1, &f_freebeds::calculate, &count_fields},
        {"calculate 31", 31, &f_freebeds::calculate, &count_fields},
        {"calculate 367", 367, &f_freebeds::calculate, &count_fields},
        {"calcrtypeex 31", 31, &f_freebeds::calcrtypeex, &type_fields},
        {"calcdetailex 365", 365, &f_freebeds::calcdetailex, &detail_fields},
    };
    bool goals = true;
    for (const char* firm : {"001", "002"}) {
        const QString house = QString::fromLatin1(firm);
        const char* label = house == u"001" ? "hostel" : "hotel";
        s.at(QStringLiteral("s_firm")).seek(h.org() + house);
        for (const bench_case& c : cases) {
            fb.i_org = h.org();
            fb.i_firm = house;
            fb.i_arrival = window;
            fb.i_nights = c.nights;
            fb.i_ident = QStringLiteral("      #*         ");
            fb.i_position = 0;
            fb.i_guest_r = QString(10, u' ');
            fb.i_quota = QStringLiteral("1");
            fb.i_reduce_q = QStringLiteral("Y");
            fb.i_beds = 0;
            fb.i_showf_rt = 500;
            fb.i_guestlist = false;
            // For a profile of one case: BENCH_FREEBEDS_ONLY="hotel calculate 367" (and
            // BENCH_FREEBEDS_COLD=1 for its cold calls).
            const QString only = qEnvironmentVariable("BENCH_FREEBEDS_ONLY");
            if (!only.isEmpty()) {
                if (only != QString::fromLatin1(label) + u' ' + QString::fromLatin1(c.name))
                    continue;
                const int calls = qEnvironmentVariableIsSet("BENCH_FREEBEDS_CALLS") ? qEnvironmentVariableIntValue("BENCH_FREEBEDS_CALLS") : 400;
                auto t0 = std::chrono::steady_clock::now();
                const bool cold = qEnvironmentVariableIsSet("BENCH_FREEBEDS_COLD");   // another desk's commit before each
                for (int i = 0; i < calls; ++i) {
                    if (cold)
                        desk.commit();
                    (fb.*c.method)();
                }
                std::printf("%s %s: %d calls in %.1f ms\n", label, c.name, calls, ms_since(t0));
                continue;
            }
            if (c.method == &f_freebeds::calculate) {
                // Engine and both raw plans interleaved, round by round; the figures are the
                // medians, the ratios the medians of the rounds' ratios.
                const bool rooms = house == u"002";
                const date today = xbase::date::from_qdate(os::clock::now().date());
                const int hour = os::clock::now().time().hour();
                const QByteArray firm_key = house.toUtf8();
                fb.calculate();
                std::vector<long long> mine;
                for (const auto& v : fb.o_free_array)
                    mine.push_back(engines_units(f_freebeds::figure(v)));
                if (raw.from_totals(firm_key, rooms, window.jdn(), c.nights, today.jdn(), hour) != mine
                    || raw.from_walk(firm_key, rooms, window.jdn(), c.nights, today.jdn(), hour) != mine) {
                    std::printf("%s %s: the raw plans' answer differs from the engine's\n", label, c.name);
                    return 1;
                }
                // Cold: another desk commits to the file before each call, so the engine's
                // kept answer is dropped (and both sides read the room groups again); warm: the
                // same request on unchanged data, answered from the kept answer. The goal
                // holds for cold.
                for (const bool cold : {true, false}) {
                    long long sink = 0;
                    const auto t = rounds_against(
                        rounds_of(c.nights), cold ? &desk : nullptr, [&] { fb.calculate(); },
                        {[&] { sink += raw.from_totals(firm_key, rooms, window.jdn(), c.nights, today.jdn(), hour)[0]; },
                         [&] { sink += raw.from_walk(firm_key, rooms, window.jdn(), c.nights, today.jdn(), hour)[0]; }});
                    const std::vector<double>& te = t[0], &tt = t[1], &tw = t[2];
                    const double rt = median_ratio(te, tt), rw = median_ratio(tw, te);
                    const char* how = cold ? "cold" : "warm";
                    std::printf("%s %s %s: engine %.2f ms, floor %.2f ms, ratio %.2f (%s, %lld day rows)\n", label, c.name, how,
                                median(te), median(tt), rt, rooms ? "400 rooms" : "150 beds", day_rows);
                    if (c.nights == 367)
                        std::printf("%s %s %s: engine %.2f ms, walk %.2f ms, speedup %.2f\n", label, c.name, how, median(te),
                                    median(tw), rw);
                    if (cold && (rt > 1.5 || (c.nights == 367 && rooms && rw < 5)))
                        goals = false;
                    if (sink == 42)
                        std::printf("-\n");
                }
                continue;
            }
            // The per-type counts against the raw count from the per-night totals and the holders'
            // nights (the floor) and against the walk over the window's day rows, each compared
            // with the engine's free units and open allotment of every night and column first.
            day_walk.select(c.fields->toUtf8());
            const QByteArray o = h.org().toUtf8(), f = house.toUtf8();
            bench::day_rows_floor::request req;
            req.total = c.method == &f_freebeds::calcdetailex;
            req.rooms = house == u"002";
            for (int t = 1; t <= req.types; ++t)
                req.in_beds.push_back(in_beds(t));
            req.own = fb.i_guest_r.toUtf8();
            req.today = xbase::date::from_qdate(os::clock::now().date()).jdn();
            req.hour = os::clock::now().time().hour();
            long long rows = 0;
            {
                // the engine's free units and open allotment per night and column, thousandths
                (fb.*c.method)();
                bench::answer by_engine;
                for (int k = 0; k < fb.o_rtypefree.rows(); ++k)
                    for (int col = 0; col < fb.o_rtypefree.columns(); ++col)
                        by_engine.row(k, col, engines_units(fb.o_rtypefree.at(k, col)), engines_units(fb.o_rtypequota.at(k, col)));
                const QByteArray name = QByteArray(label) + ' ' + c.name;
                bench::expect_same(name.constData(), by_engine, by_totals.read(o, f, window.jdn(), c.nights, req));
                bench::expect_same((name + " (walk)").constData(), by_engine, day_walk.read(o, f, window.jdn(), c.nights, req, rows));
            }
            std::vector<long long> free, open;
            for (const bool cold : {true, false}) {
                const auto t = rounds_against(rounds_of(c.nights), cold ? &desk : nullptr, [&] { (fb.*c.method)(); },
                                              {[&] { by_totals.count(o, f, window.jdn(), c.nights, req, free, open); },
                                               [&] { day_walk.count(o, f, window.jdn(), c.nights, req, rows, free, open); }});
                const char* how = cold ? "cold" : "warm";
                const double ratio = median_ratio(t[0], t[1]);
                std::printf("%s %s %s: engine %.2f ms, floor %.2f ms, ratio %.2f (%s, %lld day rows)\n", label, c.name, how,
                            median(t[0]), median(t[1]), ratio, house == u"002" ? "400 rooms" : "150 beds", day_rows);
                std::printf("%s %s %s: engine %.2f ms, walk %.2f ms (%lld rows), speedup %.2f\n", label, c.name, how, median(t[0]),
                            median(t[2]), rows, median_ratio(t[2], t[0]));
                if (cold && ratio >= 3)
                    goals = false;
            }
        }
    }
    if (!qEnvironmentVariableIsSet("BENCH_FREEBEDS_ONLY"))
        std::printf("goals (calculate within 1.5 of the totals' raw plan, the hotel's 367 nights 5 times the walk's, other"
                    " ratios under 3): %s\n", goals ? "met" : "missed");
    if (!qEnvironmentVariableIsSet("BENCH_FREEBEDS_ONLY")) {
        s.close(QStringLiteral("s_reser_d"));
        trigger_cost(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")));
    }
    std::fflush(stdout);
    // BENCH_FREEBEDS_KEEP=<file>: keep a copy of the generated day rows for study.
    if (qEnvironmentVariableIsSet("BENCH_FREEBEDS_KEEP"))
        QFile::copy(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), qEnvironmentVariable("BENCH_FREEBEDS_KEEP"));
    os::clock::reset();
    return 0;
}
