// The table layer against the sqlite3 C API doing the same work on the same file, over
// 1,000,000 day rows in the shape of the reservation days:
//   a seek and a scan of 100,000 rows in tag order; 10,000 seeks; the same scan with
//   1,000 unsaved changed rows in the cursor; a change of 10,000 rows saved in one
//   transaction; a grid's reads (a page of 40 rows at 100 random places of the order, with
//   and without the 1,000 pending rows, and a count of the visible rows); and a save of
//   10,000 new reservation days through the layer, whose triggers keep the per-night totals,
//   against raw SQL doing the same inserts and the same sums; and a stay's save with the
//   room-booking rule against the same save without it.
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
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_db_pg.h"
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
struct tally {
    long long beds = 0;  // tenths
    long long allot = 0;
    long long days = 0;
    long long guests = 0;
    long long segments = 0;
    bool operator==(const tally&) const = default;
};

// --- raw side ----------------------------------------------------------------------------

struct raw_db {
    sqlite3* db = nullptr;
    explicit raw_db(const QString& file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; PRAGMA cache_size = -16384");
    }
    ~raw_db() { sqlite3_close(db); }
    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n", err);
            std::exit(1);
        }
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        return s;
    }
};

// The covering range read of the tag's index, as the best plan reads it.
const char* raw_range =
    "SELECT _recno, org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day INDEXED BY s_day__regdate "
    "WHERE _del = 0 AND (org, firm, regdate) >= (?, ?, ?) ORDER BY org, firm, regdate, guest_r, quota, ident, position, _recno "
    "LIMIT ?";

void raw_tally(sqlite3_stmt* s, tally& t)
{
    t.beds += sqlite3_column_int64(s, 8);
    const unsigned char* q = sqlite3_column_text(s, 5);
    if (q[0] == '0')
        ++t.allot;
    t.days += sqlite3_column_int64(s, 3) & 1;
    const unsigned char* g = sqlite3_column_text(s, 4);
    t.guests += g[1];
    const unsigned char* id = sqlite3_column_text(s, 6);
    t.segments += id[9] + sqlite3_column_int64(s, 7);
}

// The range read of 100,000 rows from house 002's 41st night, tallied.
tally raw_scan(sqlite3_stmt* range)
{
    tally t;
    sqlite3_bind_text(range, 1, "001", 3, SQLITE_STATIC);
    sqlite3_bind_text(range, 2, "002", 3, SQLITE_STATIC);
    sqlite3_bind_int64(range, 3, first_night.add_days(40).jdn());
    sqlite3_bind_int64(range, 4, scan_rows);
    while (sqlite3_step(range) == SQLITE_ROW)
        raw_tally(range, t);
    sqlite3_reset(range);
    return t;
}

// A row's place in the regdate order, and a pending row (its beds in tenths).
struct grid_key {
    std::string org, firm;
    long long jdn;
    std::string guest, quota, ident;
    long long position, recno, beds = 0;
    auto tie() const { return std::tie(org, firm, jdn, guest, quota, ident, position, recno); }
};

// What a grid reads, by hand: a page of rows from a place with the full row-value bound on
// the covering index, each row's cells copied as a grid shows them (texts as QString),
// and the pending rows merged from a sorted list; the count of the live rows of the order, as
// the cheapest plan has it: the table's rows (counted from its smallest b-tree's pages)
// less the deleted ones (a range of an index led by the deleted mark).
struct grid_raw {
    sqlite3_stmt* from;
    sqlite3_stmt* key;
    sqlite3_stmt* counter;
    sqlite3_stmt* deleted;
    explicit grid_raw(raw_db& raw)
        : from(raw.prepare("SELECT _recno, org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day INDEXED BY "
                           "s_day__regdate WHERE _del = 0 AND (org, firm, regdate, guest_r, quota, ident, position, _recno) "
                           ">= (?, ?, ?, ?, ?, ?, ?, ?) ORDER BY org, firm, regdate, guest_r, quota, ident, position, _recno "
                           "LIMIT ?")),
          key(raw.prepare("SELECT org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day WHERE _recno = ?")),
          counter(raw.prepare("SELECT count(*) FROM s_day")),
          deleted(raw.prepare("SELECT count(*) FROM s_day WHERE _del < 0 OR _del > 0"))
    {
    }
    ~grid_raw()
    {
        for (sqlite3_stmt* st : {from, key, counter, deleted})
            sqlite3_finalize(st);
    }
    static std::string text(sqlite3_stmt* s, int i)
    {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), size_t(sqlite3_column_bytes(s, i)));
    }
    grid_key key_of(long long recno)
    {
        sqlite3_bind_int64(key, 1, recno);
        sqlite3_step(key);
        grid_key k{text(key, 0), text(key, 1), sqlite3_column_int64(key, 2), text(key, 3), text(key, 4), text(key, 5),
                   sqlite3_column_int64(key, 6), recno, sqlite3_column_int64(key, 7)};
        sqlite3_reset(key);
        return k;
    }
    // The rows of a page with a positive number of beds, as the layer's side counts them.
    long long page(const grid_key& k, const std::vector<grid_key>& pending, const std::unordered_set<long long>& shadow)
    {
        int i = 1;
        sqlite3_bind_text(from, i++, k.org.data(), int(k.org.size()), SQLITE_STATIC);
        sqlite3_bind_text(from, i++, k.firm.data(), int(k.firm.size()), SQLITE_STATIC);
        sqlite3_bind_int64(from, i++, k.jdn);
        sqlite3_bind_text(from, i++, k.guest.data(), int(k.guest.size()), SQLITE_STATIC);
        sqlite3_bind_text(from, i++, k.quota.data(), int(k.quota.size()), SQLITE_STATIC);
        sqlite3_bind_text(from, i++, k.ident.data(), int(k.ident.size()), SQLITE_STATIC);
        sqlite3_bind_int64(from, i++, k.position);
        sqlite3_bind_int64(from, i++, k.recno);
        sqlite3_bind_int64(from, i, page_rows + static_cast<long long>(shadow.size()));
        auto pi = std::lower_bound(pending.begin(), pending.end(), k, [](const grid_key& a, const grid_key& b) { return a.tie() < b.tie(); });
        long long n = 0, positive = 0;
        std::vector<QString> cells(6);
        while (n < page_rows && sqlite3_step(from) == SQLITE_ROW) {
            const long long rn = sqlite3_column_int64(from, 0);
            if (!shadow.empty() && shadow.count(rn))
                continue;
            grid_key here{text(from, 1), text(from, 2), sqlite3_column_int64(from, 3), text(from, 4), text(from, 5),
                          text(from, 6), sqlite3_column_int64(from, 7), rn};
            for (; n < page_rows && pi != pending.end() && pi->tie() < here.tie(); ++pi, ++n)
                positive += pi->beds > 0;
            if (n == page_rows)
                break;
            for (int c = 0; c < 6; ++c)
                cells[size_t(c)] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(from, c + 1)),
                                                     sqlite3_column_bytes(from, c + 1));
            positive += sqlite3_column_int64(from, 8) > 0;
            ++n;
        }
        for (; n < page_rows && pi != pending.end(); ++pi, ++n)
            positive += pi->beds > 0;
        sqlite3_reset(from);
        return positive;
    }
    long long count()
    {
        sqlite3_step(counter);
        long long n = sqlite3_column_int64(counter, 0);
        sqlite3_reset(counter);
        sqlite3_step(deleted);
        n -= sqlite3_column_int64(deleted, 0);
        sqlite3_reset(deleted);
        return n;
    }
};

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

    raw_db raw(file);
    // The twins: the table's and its indexes' own statements under other names.
    std::vector<std::string> ddl;
    {
        sqlite3_stmt* st = raw.prepare("SELECT sql FROM sqlite_master WHERE tbl_name IN ('s_reser_d', '_hq_nights')"
                                       " AND type IN ('table', 'index') AND sql IS NOT NULL ORDER BY type DESC");
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            for (auto [from, to] : {std::pair<std::string, std::string>{"s_reser_d", "twin_days"}, {"_hq_nights", "twin_nights"}})
                for (size_t at; (at = sql.find(from)) != std::string::npos;)
                    sql.replace(at, from.size(), to);
            ddl.push_back(sql);
        }
        sqlite3_finalize(st);
    }
    for (const std::string& sql : ddl)
        raw.exec(sql.c_str());
    std::string cols = "org, firm, ident, position, regdate, guest_r, quota, reduce_q, beds, number";
    std::string marks = "'001', '002', ?1, 1, ?2, ?3, '1', ?4, ?5, ?6";
    for (int t = 1; t <= types; ++t) {
        cols += ", rt" + std::to_string(t);
        marks += ", ?" + std::to_string(6 + t);
    }
    sqlite3_stmt* ins = raw.prepare(("INSERT INTO twin_days (" + cols + ") VALUES (" + marks + ")").c_str());
    std::string sums = "org, firm, regdate, bg, be, pg, pe", vals = "'001', '002', ?1, ?2, ?3, ?4, ?5", upd;
    for (const char* k : {"bg", "be", "pg", "pe"})
        upd += std::string(upd.empty() ? "" : ", ") + k + " = " + k + " + excluded." + k;
    for (int t = 1; t <= types; ++t)
        for (const char* k : {"g", "e"}) {
            const std::string c = k + std::to_string(t);
            sums += ", " + c;
            vals += ", ?" + std::to_string(4 + (k[0] == 'g' ? t + 1 : types + t + 1));
            upd += ", " + c + " = " + c + " + excluded." + c;
        }
    sqlite3_stmt* night = raw.prepare(("INSERT INTO twin_nights (" + sums + ") VALUES (" + vals + ") ON CONFLICT (org, firm, regdate)"
                                       " DO UPDATE SET " + upd).c_str());

    // Round k of either side saves the k-th batch, so that both write the same rows.
    std::vector<std::vector<day>> batches;
    for (int i = 0; i < 7; ++i)
        batches.push_back(make_rows());
    size_t layer_round = 0, raw_round = 0;
    auto layer_save = [&](session& in, cursor& c, const std::vector<day>& batch, size_t from, size_t n) {
        writer.save(in, c, batch, from, n);
    };
    compare("save of 10000 day rows with the per-night totals", [&] {
        layer_save(s, days, batches.at(layer_round++), 0, rows);
    }, [&] {
        const std::vector<day>& batch = batches.at(raw_round++);
        // Per night: bg, be, pg, pe, g1..g15, e1..e15.
        std::map<long long, std::vector<long long>> per_night;
        raw.exec("BEGIN IMMEDIATE");
        for (const day& d : batch) {
            sqlite3_bind_text(ins, 1, d.ident.c_str(), int(d.ident.size()), SQLITE_STATIC);
            sqlite3_bind_int64(ins, 2, d.night);
            sqlite3_bind_text(ins, 3, d.guest.c_str(), int(d.guest.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 4, d.extra ? "N" : "Y", 1, SQLITE_STATIC);
            sqlite3_bind_int64(ins, 5, d.beds * beds_scale);
            sqlite3_bind_int64(ins, 6, d.number);
            for (int t = 1; t <= types; ++t)
                sqlite3_bind_int64(ins, 6 + t, t == d.type ? d.units : 0);
            if (sqlite3_step(ins) != SQLITE_DONE)
                std::printf("raw insert failed: %s\n", sqlite3_errmsg(raw.db));
            sqlite3_reset(ins);
            std::vector<long long>& n = per_night[d.night];
            n.resize(4 + 2 * types);
            n[d.extra ? 1 : 0] += d.beds * beds_scale;
            n[d.extra ? 3 : 2] += d.number;
            n[size_t(3 + (d.extra ? types : 0) + d.type)] += d.units;
        }
        for (const auto& [jdn, n] : per_night) {
            sqlite3_bind_int64(night, 1, jdn);
            for (size_t i = 0; i < n.size(); ++i)
                sqlite3_bind_int64(night, int(i) + 2, n[i]);
            if (sqlite3_step(night) != SQLITE_DONE)
                std::printf("raw sums failed: %s\n", sqlite3_errmsg(raw.db));
            sqlite3_reset(night);
        }
        raw.exec("COMMIT");
    }, 7);
    sqlite3_finalize(ins);
    sqlite3_finalize(night);
    // Both sides wrote the same sums.
    sqlite3_stmt* same = raw.prepare("SELECT (SELECT COUNT(*) FROM (SELECT * FROM _hq_nights EXCEPT SELECT * FROM twin_nights))"
                                     " + (SELECT COUNT(*) FROM (SELECT * FROM twin_nights EXCEPT SELECT * FROM _hq_nights))");
    if (sqlite3_step(same) != SQLITE_ROW || sqlite3_column_int64(same, 0) != 0)
        std::printf("the totals of the two saves differ\n");
    sqlite3_finalize(same);

    // What the triggers add to a reservation's save through the layer: 7 day rows saved into
    // this installation and into a copy of it whose totals' triggers were dropped.
    QTemporaryDir bare_dir;
    auto bare = std::make_shared<installation>(bare_dir.path(), data::schema_loader::load());
    data::schema_loader::prepare(*bare);
    {
        raw_db b(bare->database_file(QStringLiteral("hqvar")));
        sqlite3_stmt* st = b.prepare("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 's_reser_d'");
        std::vector<std::string> names;
        while (sqlite3_step(st) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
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
        raw_db raw(file);
        raw.exec("ANALYZE");
        const QString start_key = QStringLiteral("001002") + xbase::dtos(first_night.add_days(40));

        // --- seek and scan of 100,000 rows --------------------------------------------------
        cursor& c = s.open("s_day");
        c.set_order("regdate");
        fields f(c);
        tally lt, rt;
        auto layer_scan = [&] {
            lt = {};
            c.seek(start_key);
            for (int i = 0; i < scan_rows && !c.eof(); ++i, c.skip())
                layer_tally(c, f, lt);
        };
        if (qEnvironmentVariableIsSet("HQ_BENCH_PROFILE_SCAN")) {
            // For a profile of the layer's walk alone: 40 scans, or as many as a number
            // above 1 asks for (a few under an instruction counter).
            const int n = qEnvironmentVariableIntValue("HQ_BENCH_PROFILE_SCAN");
            for (int i = 0; i < (n > 1 ? n : 40); ++i)
                layer_scan();
            return 0;
        }
        sqlite3_stmt* range = raw.prepare(raw_range);
        compare("seek and scan 100000 rows in tag order", layer_scan, [&] { rt = raw_scan(range); });
        if (!(lt == rt))
            std::printf("scan results differ\n");
        // --- 10,000 seeks --------------------------------------------------------------------
        std::vector<std::pair<int, int>> keys;  // house, night
        std::mt19937 rnd(11);
        for (int i = 0; i < seeks; ++i)
            keys.emplace_back(int(rnd() % houses), int(rnd() % nights));
        std::vector<QString> key_texts;
        for (auto [h, n] : keys)
            key_texts.push_back(QStringLiteral("001") + firm_of(h) + xbase::dtos(first_night.add_days(n)));
        long long lsum = 0, rsum = 0;
        auto layer_seeks = [&] {
            lsum = 0;
            for (const QString& k : key_texts)
                if (c.seek(k))
                    lsum += static_cast<long long>(c.get_number(f.beds).mantissa());
        };
        sqlite3_stmt* one = raw.prepare(
            "SELECT _recno, org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day INDEXED BY s_day__regdate "
            "WHERE _del = 0 AND (org, firm, regdate) >= (?, ?, ?) ORDER BY org, firm, regdate, guest_r, quota, ident, "
            "position, _recno LIMIT 1");
        std::vector<QByteArray> firms;
        for (int h = 0; h < houses; ++h)
            firms.push_back(firm_of(h).toUtf8());
        compare("10000 seeks", layer_seeks, [&] {
            rsum = 0;
            for (auto [h, n] : keys) {
                sqlite3_bind_text(one, 1, "001", 3, SQLITE_STATIC);
                sqlite3_bind_text(one, 2, firms[size_t(h)].constData(), 3, SQLITE_STATIC);
                sqlite3_bind_int64(one, 3, first_night.add_days(n).jdn());
                if (sqlite3_step(one) == SQLITE_ROW && sqlite3_column_int64(one, 3) == first_night.add_days(n).jdn())
                    rsum += sqlite3_column_int64(one, 8);
                sqlite3_reset(one);
            }
        });
        if (lsum != rsum)
            std::printf("seek results differ\n");

        // --- the guard against damage inside a file ----------------------------------------
        // The sessions run with cell_size_check on: the same scan and seeks on a raw
        // connection with it on against one with it off give its cost (at most 10 %). The
        // other two ways of noticing damage while running, for the choice: a quick check of
        // the whole file (what a check while idle would cost each time, holding off every
        // writer while it runs) and a checksum of every page (what a checksum layer adds to
        // each page read from the file, before the file format change it needs).
        {
            raw_db checked(file);
            checked.exec("PRAGMA cell_size_check = ON");
            sqlite3_stmt* crange = checked.prepare(raw_range);
            sqlite3_stmt* cone = checked.prepare(
                "SELECT _recno, org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day INDEXED BY s_day__regdate "
                "WHERE _del = 0 AND (org, firm, regdate) >= (?, ?, ?) ORDER BY org, firm, regdate, guest_r, quota, ident, "
                "position, _recno LIMIT 1");
            const auto scan_on = raw_scan;
            auto seeks_on = [&](sqlite3_stmt* st) {
                long long sum = 0;
                for (auto [h, n] : keys) {
                    sqlite3_bind_text(st, 1, "001", 3, SQLITE_STATIC);
                    sqlite3_bind_text(st, 2, firms[size_t(h)].constData(), 3, SQLITE_STATIC);
                    sqlite3_bind_int64(st, 3, first_night.add_days(n).jdn());
                    if (sqlite3_step(st) == SQLITE_ROW)
                        sum += sqlite3_column_int64(st, 8);
                    sqlite3_reset(st);
                }
                return sum;
            };
            compare("guard: scan of 100000 rows, cell_size_check on (layer) against off (raw)", [&] { scan_on(crange); },
                    [&] { scan_on(range); }, 15);
            compare("guard: 10000 seeks, cell_size_check on (layer) against off (raw)", [&] { seeks_on(cone); },
                    [&] { seeks_on(one); }, 15);
            // Cold reads: every page comes from the file again (a new connection each time).
            compare("guard: cold scan of 100000 rows, cell_size_check on (layer) against off (raw)",
                    [&] {
                        raw_db cold(file);
                        cold.exec("PRAGMA cell_size_check = ON");
                        sqlite3_stmt* st = cold.prepare(raw_range);
                        scan_on(st);
                        sqlite3_finalize(st);
                    },
                    [&] {
                        raw_db cold(file);
                        sqlite3_stmt* st = cold.prepare(raw_range);
                        scan_on(st);
                        sqlite3_finalize(st);
                    },
                    15);
            sqlite3_finalize(crange);
            sqlite3_finalize(cone);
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
            std::printf("guard: quick check of the whole file (%.0f MB): %.0f ms; checksum of every page: %.1f ms (%llu)\n",
                        mb, qc, ck, static_cast<unsigned long long>(sum1 ^ sum2));
            std::fflush(stdout);
        }

        // --- a grid's reads without pending rows ---------------------------------------------
        std::vector<long long> places;
        for (int i = 0; i < grid_places; ++i)
            places.push_back(1 + static_cast<long long>(rnd() % total_rows));
        grid_raw grid(raw);
        std::vector<bookmark> marks;
        std::vector<grid_key> place_keys;
        for (long long r : places) {
            marks.push_back(c.mark_of(r));
            place_keys.push_back(grid.key_of(r));
        }
        long long lcells = 0, rcells = 0;
        auto layer_pages = [&] {
            lcells = 0;
            for (const bookmark& b : marks)
                for (const row_view& v : c.read_page(b, page_rows))
                    lcells += v.values[7].number().mantissa() > 0 ? 1 : 0;
        };
        compare("page of 40 rows at 100 places of 1000000", layer_pages, [&] {
            rcells = 0;
            for (const grid_key& k : place_keys)
                rcells += grid.page(k, {}, {});
        });
        if (lcells != rcells)
            std::printf("page results differ: %lld %lld\n", lcells, rcells);
        long long lcount = 0, rcount = 0;
        compare("count of the visible rows", [&] { lcount = c.visible_count(); }, [&] { rcount = grid.count(); });
        if (lcount != rcount)
            std::printf("counts differ\n");

        // --- the scan with 1,000 unsaved changed rows ------------------------------------
        // Every hundredth row of the range moves to the next night, in the cursor only.
        struct moved {
            long long recno;
            long long jdn;
        };
        std::vector<moved> changes;
        {
            c.seek(start_key);
            for (int i = 0; i < scan_rows && !c.eof(); ++i, c.skip())
                if (i % (scan_rows / changed_rows) == 0)
                    changes.push_back({c.recno(), c.get_date(f.regdate).jdn() + 1});
            for (const moved& m : changes) {
                c.go_record(m.recno);
                c.replace(f.regdate, date::from_jdn(m.jdn));
            }
        }
        // By hand: the range read skips the changed rows and merges them back at their new
        // keys, from a sorted list.
        struct pending {
            std::string org, firm, guest, quota, ident;
            long long jdn, position, beds, recno;
        };
        sqlite3_stmt* byrec = raw.prepare("SELECT org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day WHERE _recno = ?");
        std::vector<pending> pend;
        std::unordered_set<long long> shadow;
        for (const moved& m : changes) {
            sqlite3_bind_int64(byrec, 1, m.recno);
            sqlite3_step(byrec);
            auto txt = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(byrec, i))); };
            pend.push_back({txt(0), txt(1), txt(3), txt(4), txt(5), m.jdn, sqlite3_column_int64(byrec, 6),
                            sqlite3_column_int64(byrec, 7), m.recno});
            sqlite3_reset(byrec);
            shadow.insert(m.recno);
        }
        auto less = [](const pending& a, const pending& b) {
            return std::tie(a.org, a.firm, a.jdn, a.guest, a.quota, a.ident, a.position, a.recno)
                   < std::tie(b.org, b.firm, b.jdn, b.guest, b.quota, b.ident, b.position, b.recno);
        };
        std::sort(pend.begin(), pend.end(), less);
        compare("scan of 100000 rows with 1000 unsaved changed rows", layer_scan, [&] {
            rt = {};
            sqlite3_bind_text(range, 1, "001", 3, SQLITE_STATIC);
            sqlite3_bind_text(range, 2, "002", 3, SQLITE_STATIC);
            sqlite3_bind_int64(range, 3, first_night.add_days(40).jdn());
            sqlite3_bind_int64(range, 4, scan_rows + changed_rows);
            // (every pending row lies after the start key: they came from the range)
            size_t pi = 0;
            int n = 0;
            auto cmp_row = [&](const pending& p) {
                // stored row against pending row: <0 when the stored row comes first
                auto t = [&](int i) { return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(range, i)),
                                                              size_t(sqlite3_column_bytes(range, i))); };
                if (int x = t(1).compare(p.org)) return x;
                if (int x = t(2).compare(p.firm)) return x;
                long long d = sqlite3_column_int64(range, 3);
                if (d != p.jdn) return d < p.jdn ? -1 : 1;
                if (int x = t(4).compare(p.guest)) return x;
                if (int x = t(5).compare(p.quota)) return x;
                if (int x = t(6).compare(p.ident)) return x;
                long long pos = sqlite3_column_int64(range, 7);
                if (pos != p.position) return pos < p.position ? -1 : 1;
                long long r = sqlite3_column_int64(range, 0);
                return r < p.recno ? -1 : 1;
            };
            auto tally_pending = [&](const pending& p) {
                rt.beds += p.beds;
                if (p.quota[0] == '0')
                    ++rt.allot;
                rt.days += p.jdn & 1;
                rt.guests += p.guest[1];
                rt.segments += p.ident[9] + p.position;
            };
            while (n < scan_rows && sqlite3_step(range) == SQLITE_ROW) {
                if (shadow.count(sqlite3_column_int64(range, 0)))
                    continue;
                while (n < scan_rows && pi < pend.size() && cmp_row(pend[pi]) > 0) {
                    tally_pending(pend[pi++]);
                    ++n;
                }
                if (n < scan_rows) {
                    raw_tally(range, rt);
                    ++n;
                }
            }
            sqlite3_reset(range);
        });
        if (!(lt == rt))
            std::printf("scan with changes: results differ\n");

        // --- the grid's reads with the 1,000 pending rows -------------------------------------
        std::vector<grid_key> pending_keys;
        for (const pending& p : pend)
            pending_keys.push_back({p.org, p.firm, p.jdn, p.guest, p.quota, p.ident, p.position, p.recno, p.beds});
        compare("page of 40 rows at 100 places with 1000 pending rows", layer_pages, [&] {
            rcells = 0;
            for (const grid_key& k : place_keys)
                rcells += grid.page(k, pending_keys, shadow);
        });
        if (lcells != rcells)
            std::printf("page results with pending rows differ: %lld %lld\n", lcells, rcells);
        // The changed rows stay in the order (a changed night): the count is the stored one.
        compare("count of the visible rows with 1000 pending rows", [&] { lcount = c.visible_count(); }, [&] { rcount = grid.count(); });
        if (lcount != rcount)
            std::printf("counts with pending rows differ\n");
        c.revert_all();

        // --- 10,000 changed rows saved in one transaction -----------------------------------
        std::vector<long long> recnos;
        c.seek(QStringLiteral("001003"));
        for (int i = 0; i < saved_rows && !c.eof(); ++i, c.skip())
            recnos.push_back(c.recno());
        int round = 0;
        auto layer_save = [&] {
            ++round;
            for (long long r : recnos) {
                c.go_record(r);
                c.replace(f.beds, value(decimal::from_raw(10 + (r + round) % 50, 1)));
            }
            c.save();
        };
        sqlite3_stmt* ver = raw.prepare("SELECT _ver FROM s_day WHERE _recno = ?");
        sqlite3_stmt* upd = raw.prepare("UPDATE s_day SET beds = ?, _ver = _ver + 1 WHERE _recno = ? AND _ver = ?");
        compare("change of 10000 rows saved in one transaction", layer_save, [&] {
            ++round;
            // The versions as read, then the checked updates, as an optimistic save does.
            std::vector<long long> vers;
            vers.reserve(recnos.size());
            for (long long r : recnos) {
                sqlite3_bind_int64(ver, 1, r);
                sqlite3_step(ver);
                vers.push_back(sqlite3_column_int64(ver, 0));
                sqlite3_reset(ver);
            }
            raw.exec("BEGIN IMMEDIATE");
            for (size_t i = 0; i < recnos.size(); ++i) {
                sqlite3_bind_int64(upd, 1, 10 + (recnos[i] + round) % 50);
                sqlite3_bind_int64(upd, 2, recnos[i]);
                sqlite3_bind_int64(upd, 3, vers[i]);
                if (sqlite3_step(upd) != SQLITE_DONE || sqlite3_changes(raw.db) != 1)
                    std::printf("raw update failed\n");
                sqlite3_reset(upd);
            }
            raw.exec("COMMIT");
        }, 5);
        // --- rows written one by one as a walk passes them ----------------------------------
        // The same 600 rows changed and saved row by row in one transaction, reached by skip()
        // (layer) and by go_record() (the floor of this case: the same saves, no walk).
        std::vector<long long> walked(recnos.begin(), recnos.begin() + std::min<size_t>(600, recnos.size()));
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
        auto write_by_record = [&] {
            ++round;
            transaction_guard g(s);
            for (long long r : walked) {
                c.go_record(r);
                c.replace(f.beds, value(decimal::from_raw(10 + (r + round) % 50, 1)));
                c.save_row();
            }
            g.commit();
        };
        compare("600 rows saved one by one while walking with skip, against go_record", write_walking, write_by_record, 5);
        for (sqlite3_stmt* st : {range, one, byrec, ver, upd})
            sqlite3_finalize(st);
        save_with_totals();
        save_with_booking_rule();
    } catch (const error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return bench_db::server_cases();
}
