/*
 * Runs the due-date lists and the marked-day count as plain SQLite reads, over statements the
 * constructor prepares once for reuse. `due` leaves its row count and groups in the shared state,
 * where `rows` and `groups` read them until its next call. `marked` steps a statement of its own
 * and touches neither.
 */
#include "dates_floor.h"

#include <map>
#include <set>
#include <vector>

#include <sqlite3.h>

namespace bench {

struct dates_floor::impl {
    impl(const QString& root, bool all) : db(root + QStringLiteral("/DATA_VAR/hqvar.db")), all_houses(all) {}
    raw_db db;
    bool all_houses;
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* houses = nullptr;
    sqlite3_stmt* paths = nullptr;
    sqlite3_stmt* marks = nullptr;
    long long listed = 0;
    std::set<QByteArray> groups;
};

dates_floor::dates_floor(const QString& root, bool all_houses) : d_(std::make_unique<impl>(root, all_houses))
{
    // The LEFT JOIN with `r._del = 0` in its ON part keeps a due row that has no matching
    // reservation, its r columns NULL; in the WHERE part the test would drop that row. The three
    // extra columns come last, so columns 0 to 24 are the same in both lists.
    d_->rows = d_->db.prepare(QByteArray(
        "SELECT d._recno, d.org, d.firm, d.ident, d.datetype, d.termdate, d.autoctrl, d.remindd, d.remindl, d.terminfo, "
        "r.match1, r.reg, r.guest_r, r.departure, r.creditdue, r.pinad, r.pinadc, r.pinad1, r.pinad1c, r.pinad2, r.pinad2c, "
        "r.pinad3, r.pinad3c, r.creditopen, r.creditc")
        + (all_houses ? ", r.match2, r.arrival, r.guest_i " : " ")
        + "FROM s_dates d LEFT JOIN s_reser r ON r.org = d.org AND r.firm = d.firm AND r.ident = d.ident AND r._del = 0 "
          "WHERE d._del = 0 AND d._f_termdate = 1 AND d.termdate <= ? ORDER BY d.termdate, d.datetype, d.org, d.firm, d.ident");
    d_->houses = d_->db.prepare(all_houses ? "SELECT org, firm, term_st, showf_b, descript, enveloppe, addr2, addr3, addr4, bank, bankcode, "
                                             "account, orgc, firmc FROM s_firm WHERE _del = 0"
                                           : "SELECT org, firm, term_st, showf_b FROM s_firm WHERE _del = 0");
    // the waiting-list rows' paths, whose nights and beds decide whether they are listed
    d_->paths = d_->db.prepare(
        "SELECT p.org, p.firm, p.ident, p.position, p.arrival, p.nights, p.beds FROM s_dates d "
        "JOIN s_reser_p p ON p.org = d.org AND p.firm = d.firm AND p.ident = d.ident AND p._del = 0 "
        "WHERE d._del = 0 AND d._f_termdate = 1 AND d.termdate <= ? AND d.datetype = '30'");
    // `marked` gathers one house at a time and walks its periods forwards, so it relies on this
    // order by firm, then first day.
    d_->marks = d_->db.prepare("SELECT firm, dday, ddayto, daytype, daytext FROM s_days WHERE _del = 0 AND org = ? ORDER BY firm, dday");
}

dates_floor::~dates_floor() = default;

long long dates_floor::rows() const { return d_->listed; }
long long dates_floor::groups() const { return static_cast<long long>(d_->groups.size()); }

long long dates_floor::due(long long moment, answer* listed)
{
    impl& d = *d_;
    long long sum = 0, houses = 0, paths = 0;
    const int cols = d.all_houses ? 28 : 25;
    d.listed = 0;
    // The three statements see one state of the file, so a commit in between cannot make houses,
    // rows and paths disagree.
    d.db.in_read_transaction([&] {
        std::map<QByteArray, QByteArray> guest_file;   // the house's guest file (orgc + firmc)
        if (d.all_houses) {
            each_row(d.houses, [&](sqlite3_stmt* st) {
                for (int c = 2; c < 12; ++c)
                    sum += sqlite3_column_bytes(st, c);
                guest_file.emplace(bytes(st, 0) + bytes(st, 1), bytes(st, 12) + bytes(st, 13));
            });
            d.groups.clear();
        } else {
            sum += raw_db::read_all(d.houses, houses);
        }
        bind_all(d.rows, moment);
        d.listed = each_row(d.rows, [&](sqlite3_stmt* st) {
            // An integer adds only its lowest bit, other values their length and NULL nothing: 7
            // adds 1, 8 adds 0, a text of four bytes adds 4.
            for (int c = 0; c < cols; ++c)
                sum += sqlite3_column_type(st, c) == SQLITE_INTEGER ? sqlite3_column_int64(st, c) & 1 : sqlite3_column_bytes(st, c);
            if (d.all_houses) {
                // each row's group: its type, its house's guest file, its guest
                const QByteArray& file = guest_file[bytes(st, 1) + bytes(st, 2)];
                // A row without an ident gets an empty file part, as does one whose house is not
                // in the map. Column 27 is guest_i, selected only for this list. The set keeps
                // equal keys once, so its size is the group count.
                d.groups.insert(bytes(st, 4) + '|' + (sqlite3_column_bytes(st, 3) > 0 ? file : QByteArray()) + '|' + bytes(st, 27));
            }
            if (listed)
                listed->row(text(st, 1), text(st, 2), text(st, 3), text(st, 4));
        });
        bind_all(d.paths, moment);
        sum += raw_db::read_all(d.paths, paths);
    });
    return sum;
}

long long dates_floor::marked(const QByteArray& org, long long first, int days, answer* per_house)
{
    struct period {
        long long from, to;
        int type;
        int text_bytes;   // the day's text looked at where SQLite holds it
    };
    std::vector<period> house;
    long long n = 0;
    // each day answered by the latest period starting on or before it (the first of one
    // day) while the day is not after its end
    const auto answer_house = [&](const QByteArray& firm) {
        long long here = 0;
        size_t after = 0;
        for (long long day = first; day < first + days; ++day) {
            // `after` counts the periods begun by `day` and never moves back, since days and
            // starts both rise.
            while (after < house.size() && house[after].from <= day)
                ++after;
            if (after == 0)
                continue;
            size_t pick = after - 1;
            while (pick > 0 && house[pick - 1].from == house[pick].from)
                --pick;
            // Only the picked period decides: with periods 10 to 12 and 11 to 11, day 12 picks the
            // second and stays unmarked, though the first covers it. A start day is marked even if
            // the stored end lies before it.
            here += house[pick].from == day || house[pick].to >= day;
        }
        house.clear();
        n += here;
        if (per_house && here)
            per_house->row(firm, here);
    };
    sqlite3_stmt* st = bind_all(d_->marks, org);
    QByteArray at;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* f = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (at != f) {
            if (!at.isEmpty())
                answer_house(at);
            // Copied, because SQLite's text pointer does not outlast the next step.
            at = f;
        }
        house.push_back({sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                         sqlite3_column_bytes(st, 3) > 0 ? *sqlite3_column_text(st, 3) : 0, sqlite3_column_bytes(st, 4)});
    }
    // No change of firm follows the last house, so it is answered here.
    if (!at.isEmpty())
        answer_house(at);
    return n;
}

}  // namespace bench
