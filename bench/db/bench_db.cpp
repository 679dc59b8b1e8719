// The table layer against the sqlite3 C API doing the same work on the same file, over
// 1,000,000 day rows in the shape of the reservation days:
//   a seek and a scan of 100,000 rows in tag order; 10,000 seeks; the same scan with
//   1,000 unsaved changed rows in the cursor; a change of 10,000 rows saved in one
//   transaction.
// Each case runs seven times; the best time of each side counts.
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
#include <QTemporaryDir>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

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

double ms_of(const std::function<void()>& f, int runs = 7)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

void report(const char* name, double layer, double raw)
{
    std::printf("%s: layer %.1f ms, raw %.1f ms, ratio %.2f\n", name, layer, raw, layer / raw);
    std::fflush(stdout);
}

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
    t.guests += c.get_text(f.guest_r)[1].unicode();
    t.segments += c.get_text(f.ident)[9].unicode() + c.get_integer(f.position);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
            auto t1 = std::chrono::steady_clock::now();
            std::printf("(building %d rows through the layer: %.0f ms)\n", total_rows,
                        std::chrono::duration<double, std::milli>(t1 - t0).count());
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
        double layer = ms_of([&] {
            lt = {};
            c.seek(start_key);
            for (int i = 0; i < scan_rows && !c.eof(); ++i, c.skip())
                layer_tally(c, f, lt);
        });
        sqlite3_stmt* range = raw.prepare(raw_range);
        double rawms = ms_of([&] {
            rt = {};
            sqlite3_bind_text(range, 1, "001", 3, SQLITE_STATIC);
            sqlite3_bind_text(range, 2, "002", 3, SQLITE_STATIC);
            sqlite3_bind_int64(range, 3, first_night.add_days(40).jdn());
            sqlite3_bind_int64(range, 4, scan_rows);
            while (sqlite3_step(range) == SQLITE_ROW)
                raw_tally(range, rt);
            sqlite3_reset(range);
        });
        if (!(lt == rt))
            std::printf("scan results differ\n");
        report("seek and scan 100000 rows in tag order", layer, rawms);
        if (qEnvironmentVariableIsSet("HQ_BENCH_PROFILE_SCAN")) {
            // For a profile of the layer's walk alone.
            ms_of([&] {
                c.seek(start_key);
                for (int i = 0; i < scan_rows && !c.eof(); ++i, c.skip())
                    layer_tally(c, f, lt);
            }, 40);
            return 0;
        }
        // --- 10,000 seeks --------------------------------------------------------------------
        std::vector<std::pair<int, int>> keys;  // house, night
        std::mt19937 rnd(11);
        for (int i = 0; i < seeks; ++i)
            keys.emplace_back(int(rnd() % houses), int(rnd() % nights));
        std::vector<QString> key_texts;
        for (auto [h, n] : keys)
            key_texts.push_back(QStringLiteral("001") + firm_of(h) + xbase::dtos(first_night.add_days(n)));
        long long lsum = 0, rsum = 0;
        layer = ms_of([&] {
            lsum = 0;
            for (const QString& k : key_texts)
                if (c.seek(k))
                    lsum += static_cast<long long>(c.get_number(f.beds).mantissa());
        });
        sqlite3_stmt* one = raw.prepare(
            "SELECT _recno, org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day INDEXED BY s_day__regdate "
            "WHERE _del = 0 AND (org, firm, regdate) >= (?, ?, ?) ORDER BY org, firm, regdate, guest_r, quota, ident, "
            "position, _recno LIMIT 1");
        std::vector<QByteArray> firms;
        for (int h = 0; h < houses; ++h)
            firms.push_back(firm_of(h).toUtf8());
        rawms = ms_of([&] {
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
        report("10000 seeks", layer, rawms);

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
        layer = ms_of([&] {
            lt = {};
            c.seek(start_key);
            for (int i = 0; i < scan_rows && !c.eof(); ++i, c.skip())
                layer_tally(c, f, lt);
        });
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
        rawms = ms_of([&] {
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
        report("scan of 100000 rows with 1000 unsaved changed rows", layer, rawms);
        c.revert_all();

        // --- 10,000 changed rows saved in one transaction -----------------------------------
        std::vector<long long> recnos;
        c.seek(QStringLiteral("001003"));
        for (int i = 0; i < saved_rows && !c.eof(); ++i, c.skip())
            recnos.push_back(c.recno());
        int round = 0;
        layer = ms_of([&] {
            ++round;
            for (long long r : recnos) {
                c.go_record(r);
                c.replace(f.beds, value(decimal::from_raw(10 + (r + round) % 50, 1)));
            }
            c.save();
        });
        sqlite3_stmt* ver = raw.prepare("SELECT _ver FROM s_day WHERE _recno = ?");
        sqlite3_stmt* upd = raw.prepare("UPDATE s_day SET beds = ?, _ver = _ver + 1 WHERE _recno = ? AND _ver = ?");
        rawms = ms_of([&] {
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
        });
        report("change of 10000 rows saved in one transaction", layer, rawms);
        for (sqlite3_stmt* st : {range, one, byrec, ver, upd})
            sqlite3_finalize(st);
    } catch (const error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
