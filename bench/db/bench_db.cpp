// The table layer against the sqlite3 C API doing the same work on the same file, over
// 1,000,000 day rows in the shape of the reservation days:
//   a seek and a scan of 100,000 rows in tag order; 10,000 seeks; the same scan with
//   1,000 unsaved changed rows in the cursor; a change of 10,000 rows saved in one
//   transaction; a grid's reads (a page of 40 rows at 100 random places of the order, with
//   and without the 1,000 pending rows, and a count of the visible rows); and a save of
//   10,000 new reservation days through the layer, whose triggers keep the per-night totals,
//   against raw SQL doing the same inserts and the same sums; and a stay's save with the
//   room-booking rule against the same save without it.
// The floors live in day_rows_floor.cpp and totals_floor.cpp, on the raw kit; each case runs
// both sides once and ends the program when their answers differ (the tallies, sums and
// counts, the rows written read back), before any round is timed.
// Then the same cases on PostgreSQL against raw libpq (bench_db_pg.cpp; HQ_BENCH_PG_ONLY=1
// runs those alone).
// Layer and floor run in turn within each round, the one first that went second before;
// the median of the rounds' ratios is the figure, so that a busy moment of a shared
// machine touches a round, not the result.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_db_pg.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "day_rows_floor.h"
#include "totals_floor.h"
#include "bench_reser_days.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "data/schema_loader.h"
#include "engines/availability/room_booking_check.h"
#include "engines/reservation/session_rules.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using namespace db;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

constexpr int total_rows = 1'000'000;
constexpr int scan_rows = 100'000;
constexpr int seeks = 10'000;
constexpr int changed_rows = 1'000;
constexpr int saved_rows = 10'000;
constexpr int houses = 5;
constexpr int nights = 400;
constexpr int grid_places = 100;
constexpr int page_rows = 40;

using bench::compare;
using bench::median;
using bench::ms;
using bench::ms_since;

const date first_night = date::from_ymd(2024, 1, 1);

QString firm_of(int h) { return QStringLiteral("%1").arg(h + 1, 3, 10, QChar(u'0')); }

// The work done per row by both sides: what a count of free beds reads (the night, the
// guest number, allotment or booking, the segment and its beds).
using bench::files::tally;

// Both sides run once and their answers are compared before any round is timed: a ratio
// against a floor that does other work says nothing (the program ends on a difference).
void first_same(const char* name, const std::function<void()>& layer, const std::function<void()>& raw,
                const std::function<bench::answer()>& layer_answer, const std::function<bench::answer()>& raw_answer)
{
    layer();
    raw();
    bench::expect_same(name, layer_answer(), raw_answer());
}

// --- layer side --------------------------------------------------------------------------

struct fields {
    int regdate, guest_r, quota, beds, ident, position;
    explicit fields(const cursor& c)
        : regdate(c.field_index("regdate")), guest_r(c.field_index("guest_r")), quota(c.field_index("quota")),
          beds(c.field_index("beds")), ident(c.field_index("ident")), position(c.field_index("position"))
    {
    }
};

void layer_tally(const cursor& c, const fields& f, tally& t)
{
    t.beds += static_cast<long long>(c.get_number(f.beds).mantissa());
    if (c.get_text(f.quota).startsWith(u'0'))
        ++t.allot;
    t.days += c.get_date(f.regdate).jdn() & 1;
    t.guests += c.get_text(f.guest_r).at(1).unicode();
    t.segments += c.get_text(f.ident).at(9).unicode() + c.get_integer(f.position);
}

// The reads: a seek and a scan, seeks, a grid's pages and count, the same with 1,000 unsaved
// changed rows in the cursor, and the cost of the guard against damage inside a file.
void guard_cases(bench::raw_writer& raw, const QString& file, long long start_jdn,
                 const std::vector<std::pair<QByteArray, long long>>& keys);

void read_cases(session& s, cursor& c, bench::raw_writer& raw, const QString& file)
{
    using bench::files::day_key;
    const fields f(c);
    bench::files::day_rows floor(raw);
    const QString start_key = QStringLiteral("001002") + xbase::dtos(first_night.add_days(40));
    const long long start_jdn = first_night.add_days(40).jdn();

    // --- seek and scan of 100,000 rows --------------------------------------------------
    tally lt, rt;
    auto layer_scan = [&] {
        lt = {};
        c.seek(start_key);
        for (int i = 0; i < scan_rows && !c.eof(); ++i, c.skip())
            layer_tally(c, f, lt);
    };
    const auto raw_scan = [&] { rt = floor.scan("001", "002", start_jdn, scan_rows); };
    const auto scans_answer = [&] { return lt.as_answer(); };
    const auto raw_scans_answer = [&] { return rt.as_answer(); };
    first_same("seek and scan", layer_scan, raw_scan, scans_answer, raw_scans_answer);
    compare("seek and scan 100000 rows in tag order", layer_scan, raw_scan);

    // --- 10,000 seeks --------------------------------------------------------------------
    std::vector<std::pair<QByteArray, long long>> keys;   // house, night
    std::vector<QString> key_texts;
    std::mt19937 rnd(11);
    for (int i = 0; i < seeks; ++i) {
        const int h = int(rnd() % houses), n = int(rnd() % nights);
        keys.emplace_back(firm_of(h).toUtf8(), first_night.add_days(n).jdn());
        key_texts.push_back(QStringLiteral("001") + firm_of(h) + xbase::dtos(first_night.add_days(n)));
    }
    long long lsum = 0, rsum = 0;
    // A walk of many seeks under one read transaction, as the engines' walks hold one; the
    // floor's best plan takes one too.
    auto layer_seeks = [&] {
        lsum = 0;
        const db::read_transaction reading(s);
        for (const QString& k : key_texts)
            if (c.seek(k))
                lsum += static_cast<long long>(c.get_number(f.beds).mantissa());
    };
    const auto raw_seeks = [&] { rsum = floor.seeks(keys); };
    first_same("10000 seeks", layer_seeks, raw_seeks, [&] { return bench::answer().row(lsum); },
               [&] { return bench::answer().row(rsum); });
    compare("10000 seeks", layer_seeks, raw_seeks);

    guard_cases(raw, file, start_jdn, keys);

    // --- a grid's reads without pending rows ---------------------------------------------
    std::vector<bookmark> marks;
    std::vector<day_key> place_keys;
    for (int i = 0; i < grid_places; ++i) {
        const long long r = 1 + static_cast<long long>(rnd() % total_rows);
        marks.push_back(c.mark_of(r));
        place_keys.push_back(floor.key_at(r));
    }
    long long lcells = 0, rcells = 0;
    auto layer_pages = [&] {
        lcells = 0;
        for (const bookmark& b : marks)
            for (const row_view& v : c.read_page(b, page_rows))
                lcells += v.values[7].number().mantissa() > 0 ? 1 : 0;
    };
    // Each page is a grid's read of its own (a paint, a scroll), on both sides.
    const auto raw_pages = [&] {
        rcells = 0;
        for (const day_key& k : place_keys)
            rcells += floor.page(k, page_rows);
    };
    const auto cells_answer = [&] { return bench::answer().row(lcells); };
    const auto raw_cells_answer = [&] { return bench::answer().row(rcells); };
    first_same("page of 40 rows at 100 places", layer_pages, raw_pages, cells_answer, raw_cells_answer);
    compare("page of 40 rows at 100 places of 1000000", layer_pages, raw_pages);
    long long lcount = 0, rcount = 0;
    const auto layer_count = [&] { lcount = c.visible_count(); };
    const auto raw_count = [&] { rcount = floor.count(); };
    const auto count_answer = [&] { return bench::answer().row(lcount); };
    const auto raw_count_answer = [&] { return bench::answer().row(rcount); };
    first_same("count of the visible rows", layer_count, raw_count, count_answer, raw_count_answer);
    compare("count of the visible rows", layer_count, raw_count);
    // The layer keeps the count until a commit to the table's file: cold, another desk's
    // commit before each round drops it (the goal holds for cold).
    bench::other_desk desk(file);
    const auto other_commit = [&] { desk.commit(); };
    compare("count of the visible rows, cold", layer_count, raw_count, 9, {}, other_commit);

    // --- the same with 1,000 unsaved changed rows ----------------------------------------
    // Every hundredth row of the range moves to the next night, in the cursor only; the floor
    // leaves those rows out where stored and merges them back at their new keys.
    std::vector<day_key> pending;
    std::unordered_set<long long> shadow;
    {
        std::vector<std::pair<long long, long long>> moved;   // recno, new night
        c.seek(start_key);
        for (int i = 0; i < scan_rows && !c.eof(); ++i, c.skip())
            if (i % (scan_rows / changed_rows) == 0)
                moved.emplace_back(c.recno(), c.get_date(f.regdate).jdn() + 1);
        for (const auto& [recno, jdn] : moved) {
            c.go_record(recno);
            c.replace(f.regdate, date::from_jdn(jdn));
            day_key k = floor.key_at(recno);
            k.jdn = jdn;
            pending.push_back(k);
            shadow.insert(recno);
        }
        std::sort(pending.begin(), pending.end(), [](const day_key& a, const day_key& b) { return a.tie() < b.tie(); });
    }
    const auto raw_pending_scan = [&] { rt = floor.scan("001", "002", start_jdn, scan_rows, pending, shadow); };
    first_same("scan with 1000 unsaved changed rows", layer_scan, raw_pending_scan, scans_answer, raw_scans_answer);
    compare("scan of 100000 rows with 1000 unsaved changed rows", layer_scan, raw_pending_scan);
    const auto raw_pending_pages = [&] {
        rcells = 0;
        for (const day_key& k : place_keys)
            rcells += floor.page(k, page_rows, pending, shadow);
    };
    first_same("page of 40 rows at 100 places with 1000 pending rows", layer_pages, raw_pending_pages, cells_answer, raw_cells_answer);
    compare("page of 40 rows at 100 places with 1000 pending rows", layer_pages, raw_pending_pages);
    // The changed rows stay in the order (a changed night): the count is the stored one.
    first_same("count of the visible rows with 1000 pending rows", layer_count, raw_count, count_answer, raw_count_answer);
    compare("count of the visible rows with 1000 pending rows", layer_count, raw_count);
    compare("count of the visible rows with 1000 pending rows, cold", layer_count, raw_count, 9, {}, other_commit);
    c.revert_all();
}

// The guard against damage inside a file: the sessions run with cell_size_check on; the
// same scan and seeks on a raw connection with it on against one with it off give its cost
// (at most 10 %). The other two ways of noticing damage while running, for the choice: a
// quick check of the whole file (what a check while idle would cost each time, holding off
// every writer while it runs) and a checksum of every page (what a checksum layer adds to
// each page read from the file, before the file format change it needs).
void guard_cases(bench::raw_writer& raw, const QString& file, long long start_jdn, const std::vector<std::pair<QByteArray, long long>>& keys)
{
    bench::raw_writer checked(file);
    checked.exec("PRAGMA cell_size_check = ON");
    bench::files::day_rows on(checked), off(raw);
    compare("guard: scan of 100000 rows, cell_size_check on (layer) against off (raw)",
            [&] { on.scan("001", "002", start_jdn, scan_rows); }, [&] { off.scan("001", "002", start_jdn, scan_rows); }, 15);
    compare("guard: 10000 seeks, cell_size_check on (layer) against off (raw)", [&] { on.seeks(keys); }, [&] { off.seeks(keys); }, 15);
    // Cold reads: every page comes from the file again (a new connection each time).
    const auto cold_scan = [&](bool check) {
        bench::raw_writer cold(file);
        if (check)
            cold.exec("PRAGMA cell_size_check = ON");
        bench::files::day_rows(cold).scan("001", "002", start_jdn, scan_rows);
    };
    compare("guard: cold scan of 100000 rows, cell_size_check on (layer) against off (raw)", [&] { cold_scan(true); },
            [&] { cold_scan(false); }, 15);
    const double mb = double(QFileInfo(file).size()) / (1 << 20);
    const double qc = ms([&] { checked.exec("PRAGMA quick_check"); });
    QFile whole(file);
    whole.open(QIODevice::ReadOnly);
    const QByteArray bytes = whole.readAll();
    uint64_t sum1 = 0, sum2 = 0;
    const double ck = ms([&] {
        // Two running sums over 32-bit words, as a page checksum computes them.
        const auto* w = reinterpret_cast<const uint32_t*>(bytes.constData());
        for (qsizetype i = 0; i + 1 < bytes.size() / 4; i += 2) {
            sum1 += w[i] + sum2;
            sum2 += w[i + 1] + sum1;
        }
    });
    std::printf("guard: quick check of the whole file (%.0f MB): %.0f ms; checksum of every page: %.1f ms (%llu)\n", mb, qc, ck,
                static_cast<unsigned long long>(sum1 ^ sum2));
    std::fflush(stdout);
}

// The writes: 10,000 changed rows saved in one transaction, and 600 rows saved one by one
// as a walk passes them; the floor of both is the versions read and the checked updates in
// one write transaction. The rows written are read back and compared before the rounds.
void write_cases(session& s, cursor& c, bench::raw_writer& raw)
{
    const fields f(c);
    bench::files::day_rows floor(raw);
    std::vector<long long> recnos;
    c.seek(QStringLiteral("001003"));
    for (int i = 0; i < saved_rows && !c.eof(); ++i, c.skip())
        recnos.push_back(c.recno());
    int round = 0;
    // The next round's change of every row, saved in one transaction.
    auto change_all = [&] {
        ++round;
        for (long long r : recnos) {
            c.go_record(r);
            c.replace(f.beds, value(decimal::from_raw(10 + (r + round) % 50, 1)));
        }
        c.save();
    };
    const auto raw_save = [&] { floor.change(recnos, ++round); };
    // A round of the layer and the same round of the floor leave the same beds.
    const auto run_case = [&](const char* name, const std::function<void()>& layer) {
        layer();
        const bench::answer layer_rows = floor.beds_of(recnos);
        --round;
        raw_save();
        bench::expect_same(name, layer_rows, floor.beds_of(recnos));
        bench::compare_measured(name, layer, raw_save, 9);
    };
    // A desk's change is made in a turn of its event loop, as a form's button makes it.
    run_case("change of 10000 rows saved in one transaction", [&] {
        QEventLoop turn;
        QTimer::singleShot(0, &turn, [&] {
            change_all();
            turn.quit();
        });
        turn.exec();
    });
    // The same change read inside the caller's transaction, where the floor reads its versions:
    // no goal; it shows what the reads' own locks cost the case above.
    run_case("change of 10000 rows read in the caller's transaction", [&] {
        transaction_guard g(s);
        change_all();
        g.commit();
    });

    // --- rows written one by one as a walk passes them ----------------------------------
    const std::vector<long long> walked(recnos.begin(), recnos.begin() + std::min<size_t>(600, recnos.size()));
    auto write_walking = [&] {
        ++round;
        transaction_guard g(s);
        c.go_record(walked.front());
        for (size_t i = 0; i < walked.size() && !c.eof(); ++i, c.skip()) {
            c.replace(f.beds, value(decimal::from_raw(10 + (c.recno() + round) % 50, 1)));
            c.save_row();
        }
        g.commit();
    };
    const auto raw_walk = [&] { floor.change(walked, ++round); };
    write_walking();
    const bench::answer walked_rows = floor.beds_of(walked);
    --round;
    raw_walk();
    bench::expect_same("600 rows saved one by one while walking with skip", walked_rows, floor.beds_of(walked));
    bench::compare_measured("600 rows saved one by one while walking with skip", write_walking, raw_walk, 9);
}

// --- a save of day rows with the per-night totals -------------------------------------------
// The layer appends 10,000 reservation days to s_reser_d of an installation made from the
// project's schema and saves them in one transaction; the database's triggers keep the
// per-night totals. The floor, on the same file: the same inserts into a twin table with
// the same columns and indexes but no triggers, the sums of the saved rows added up in
// C++ and written with one upsert per night into a twin of the totals, in one transaction.
void save_with_totals()
{
    QTemporaryDir dir;
    auto inst = std::make_shared<installation>(dir.path(), data::schema_loader::load());
    data::schema_loader::prepare(*inst);
    const QString file = inst->database_file(QStringLiteral("hqvar"));
    using bench_db::reser_days::day;
    constexpr int rows = bench_db::reser_days::rows;
    constexpr int types = bench_db::reser_days::types;
    bench_db::reser_days::maker maker(17);
    auto make_rows = [&] { return maker.rows(rows); };

    session s(inst);
    cursor& days = s.open(QStringLiteral("s_reser_d"));
    const bench_db::reser_days::writer writer(days);
    // a day's beds are tenths; the store keeps them in the field's decimals
    long long beds_scale = 1;
    for (int k = 1; k < days.def().field(days.field_index(QStringLiteral("beds"))).decimals; ++k)
        beds_scale *= 10;

    bench::raw_writer raw(file);
    bench::files::totals floor(raw, types, days.def().field(days.field_index(QStringLiteral("ident"))).width, beds_scale);

    // Round k of either side saves the k-th batch, so that both write the same rows; the
    // first batch, saved by both before the rounds, gives the answers compared.
    std::vector<std::vector<day>> batches;
    for (int i = 0; i < 8; ++i)
        batches.push_back(make_rows());
    auto layer_save = [&](session& in, cursor& c, const std::vector<day>& batch, size_t from, size_t n) {
        writer.save(in, c, batch, from, n);
    };
    layer_save(s, days, batches.at(0), 0, rows);
    floor.save(batches.at(0));
    bench::expect_same("save of 10000 day rows with the per-night totals", floor.days(false), floor.days(true));
    bench::expect_same("save of 10000 day rows with the per-night totals (nights)", floor.nights(false), floor.nights(true));
    size_t layer_round = 1, raw_round = 1;
    compare("save of 10000 day rows with the per-night totals", [&] {
        layer_save(s, days, batches.at(layer_round++), 0, rows);
    }, [&] { floor.save(batches.at(raw_round++)); }, 7);
    bench::expect_same("save of 10000 day rows with the per-night totals, after the rounds", floor.nights(false), floor.nights(true));

    // What the triggers add to a reservation's save through the layer: 7 day rows saved into
    // this installation and into a copy of it whose totals' triggers were dropped.
    QTemporaryDir bare_dir;
    auto bare = std::make_shared<installation>(bare_dir.path(), data::schema_loader::load());
    data::schema_loader::prepare(*bare);
    {
        bench::raw_writer b(bare->database_file(QStringLiteral("hqvar")));
        sqlite3_stmt* st = b.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 's_reser_d'");
        std::vector<std::string> names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        for (const std::string& n : names)
            b.exec(("DROP TRIGGER \"" + n + "\"").c_str());
    }
    session bs(bare);
    cursor& bare_days = bs.open(QStringLiteral("s_reser_d"));
    // Both tables start from the same 10,000 rows.
    layer_save(bs, bare_days, batches.at(0), 0, rows);
    // A reservation: one guest, 7 nights in a row, each save its own stay.
    const std::vector<day> stay = bench_db::reser_days::stays(batches.at(1), 41);
    size_t with_at = 0, without_at = 0;
    // A save of 7 rows waits on its commit's syncs, which swing with the disk's load: the
    // processor's ratio shows what the totals add.
    bench::compare_measured("save of 7 day rows through the layer, with the totals' triggers against without", [&] {
        layer_save(s, days, stay, with_at, 7);
        with_at += 7;
    }, [&] {
        layer_save(bs, bare_days, stay, without_at, 7);
        without_at += 7;
    }, 41, {"layer", "raw", 2});
}

// What the room-booking rule (the check every save of the programs' sessions meets before
// its commit) adds to a reservation's save: a stay of 7 nights, its day rows and its room
// booking, saved in a session carrying the rule and in one without it, in turn. Each side
// has an installation of its own holding the same house (200 rooms of 4 beds, 52 weeks of
// stays of 2 beds in every room) and saves the same stays, so neither side's commits empty
// the other's page cache.
void save_with_booking_rule()
{
    constexpr int rooms = 200, weeks = 52;
    const date first = date::from_ymd(2024, 1, 1);
    auto room_of = [](int r) { return QStringLiteral("R%1").arg(r, 3, 10, QChar(u'0')); };
    // A stay of `beds` beds in `room` for 7 nights from `from`, saved in `s` unless `later`.
    auto save_stay = [&](session& s, const QString& ident, const QString& room, date from, int beds, bool later = false) {
        cursor& hq = s.is_open(QStringLiteral("s_reser_hq")) ? s.at(QStringLiteral("s_reser_hq")) : s.open(QStringLiteral("s_reser_hq"));
        cursor& days = s.is_open(QStringLiteral("s_reser_d")) ? s.at(QStringLiteral("s_reser_d")) : s.open(QStringLiteral("s_reser_d"));
        hq.append();
        hq.replace(QStringLiteral("org"), QStringLiteral("001"));
        hq.replace(QStringLiteral("firm"), QStringLiteral("002"));
        hq.replace(QStringLiteral("ident"), ident);
        hq.replace(QStringLiteral("position"), decimal(1));
        hq.replace(QStringLiteral("room"), room);
        hq.replace(QStringLiteral("beds"), decimal(beds));
        for (int k = 0; k < 7; ++k) {
            days.append();
            days.replace(QStringLiteral("org"), QStringLiteral("001"));
            days.replace(QStringLiteral("firm"), QStringLiteral("002"));
            days.replace(QStringLiteral("ident"), ident);
            days.replace(QStringLiteral("position"), decimal(1));
            days.replace(QStringLiteral("regdate"), from.add_days(k));
            days.replace(QStringLiteral("quota"), QStringLiteral("1"));
            days.replace(QStringLiteral("reduce_q"), QStringLiteral("Y"));
            days.replace(QStringLiteral("beds"), decimal(beds));
            days.replace(QStringLiteral("number"), decimal(beds));
        }
        if (!later)
            s.save({&hq, &days});
    };
    // The house, its rooms and its earlier stays, saved in one transaction.
    auto build = [&](session& s) {
        cursor& r = s.open(QStringLiteral("s_room"));
        cursor& f = s.open(QStringLiteral("s_firm"));
        f.append();
        f.replace(QStringLiteral("org"), QStringLiteral("001"));
        f.replace(QStringLiteral("firm"), QStringLiteral("002"));
        for (int k = 0; k < rooms; ++k) {
            r.append();
            r.replace(QStringLiteral("org"), QStringLiteral("001"));
            r.replace(QStringLiteral("firm"), QStringLiteral("002"));
            r.replace(QStringLiteral("room"), room_of(k));
            r.replace(QStringLiteral("bed"), decimal(4));
        }
        s.save({&f, &r});
        for (int k = 0; k < rooms; ++k)
            for (int w = 0; w < weeks; ++w)
                save_stay(s, QStringLiteral("E%1").arg(k * weeks + w), room_of(k), first.add_days(7 * w), 2, true);
        s.save({&s.at(QStringLiteral("s_reser_hq")), &s.at(QStringLiteral("s_reser_d"))});
    };
    QTemporaryDir with_dir, without_dir;
    auto with_inst = std::make_shared<installation>(with_dir.path(), data::schema_loader::load());
    auto without_inst = std::make_shared<installation>(without_dir.path(), data::schema_loader::load());
    data::schema_loader::prepare(*with_inst);
    data::schema_loader::prepare(*without_inst);
    session_options with_rule;
    with_rule.triggers = engines::reservation::session_rules();
    session ws(with_inst, with_rule), bs(without_inst);
    build(ws);
    build(bs);
    // The stays came in over earlier days, whose desks' sessions closed behind them: the
    // layer's upkeep at a session's end has given the planner its statistics by now.
    for (const auto& in : {with_inst, without_inst}) {
        session earlier(in);
        engines::availability::room_booking_check::check(earlier, framework::house_key(QStringLiteral("001"), QStringLiteral("002")), room_of(0),
                                           xbase::padr(QStringLiteral("E0"), 17), 1, false);
    }
    // Each stay in a room of its own until the rooms come round again, on nights apart from
    // the last stay there, so every one fits.
    int with_k = 0, without_k = 0;
    auto next_stay = [&](session& s, int& k) {
        save_stay(s, QStringLiteral("N%1").arg(k), room_of(k * 7 % rooms), first.add_days(k * 13 % 350), 1);
        ++k;
    };
    compare("save of a 7-night stay with its room booking, with the room-booking rule against without",
            [&] { next_stay(ws, with_k); }, [&] { next_stay(bs, without_k); }, 101);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("HQ_BENCH_PG_ONLY"))   // the cases on the server alone
        return bench_db::server_cases();
    if (qEnvironmentVariableIsSet("HQ_BENCH_TOTALS_ONLY")) {
        // The saves with the per-night totals alone.
        save_with_totals();
        return 0;
    }
    if (qEnvironmentVariableIsSet("HQ_BENCH_RULE_ONLY")) {
        // The save under the room-booking rule alone.
        save_with_booking_rule();
        return 0;
    }
    // An installation folder may be given to keep the rows between runs.
    QTemporaryDir tmp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    auto sch = std::make_shared<schema>(schema::load_folder(QStringLiteral(HQ_BENCH_SCHEMA)));
    auto inst = std::make_shared<installation>(root, sch);
    inst->create_or_update();
    const QString file = inst->database_file(QStringLiteral("hqvar"));

    try {
        session s(inst);
        // 1,000,000 rows written through the layer in saves of 20,000.
        if (s.open("s_day", "probe").reccount() == 0) {
            auto t0 = std::chrono::steady_clock::now();
            cursor& c = s.open("s_day");
            std::mt19937 rnd(7);
            int n = 0;
            while (n < total_rows) {
                for (int k = 0; k < 20'000 && n < total_rows; ++k, ++n) {
                    c.append();
                    c.replace(0, QStringLiteral("001"));
                    c.replace(1, firm_of(n % houses));
                    c.replace(2, first_night.add_days((n / houses) % nights));
                    c.replace(3, QStringLiteral("G%1").arg(rnd() % 40));
                    c.replace(4, (rnd() % 4) ? QStringLiteral("1") : QStringLiteral("0"));
                    c.replace(5, QStringLiteral("R%1").arg(n / 3, 9, 10, QChar(u'0')));
                    c.replace(6, value(decimal(1 + n % 3)));
                    c.replace(7, value(decimal::from_raw(5 + rnd() % 40, 1)));
                }
                c.save();
            }
            std::printf("(building %d rows through the layer: %.0f ms)\n", total_rows, ms_since(t0));
            s.close("s_day");
        }
        s.close("probe");
        bench::raw_writer raw(file);
        raw.exec("ANALYZE");
        cursor& c = s.open("s_day");
        c.set_order("regdate");
        if (qEnvironmentVariableIsSet("HQ_BENCH_PROFILE_SCAN")) {
            // For a profile of the layer's walk alone: 40 scans, or as many as a number
            // above 1 asks for (a few under an instruction counter).
            const fields f(c);
            const QString start_key = QStringLiteral("001002") + xbase::dtos(first_night.add_days(40));
            const int n = qEnvironmentVariableIntValue("HQ_BENCH_PROFILE_SCAN");
            for (int i = 0; i < (n > 1 ? n : 40); ++i) {
                tally t;
                c.seek(start_key);
                for (int k = 0; k < scan_rows && !c.eof(); ++k, c.skip())
                    layer_tally(c, f, t);
            }
            return 0;
        }
        if (qEnvironmentVariableIsSet("HQ_BENCH_WRITES_ONLY")) {
            // The two saves of changed rows alone (for a profiler).
            write_cases(s, c, raw);
            return 0;
        }
        read_cases(s, c, raw, file);
        write_cases(s, c, raw);
        save_with_totals();
        save_with_booking_rule();
    } catch (const error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return bench_db::server_cases();
}
