/*
 * Runs prepared SQLite statements over s_day and folds the rows they return into small sums and
 * answers. The range scan and the page share one walk, merge_walk, which blends a sorted list of
 * unsaved rows into the stored order and hands each row to a callback; lookups, counts and updates
 * step their own statements. The constructor prepares the statements once, so each use binds its
 * values anew. key_at gives the full key from which page can start.
 */
#include "day_rows_floor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sqlite3.h>

namespace bench::files {

namespace {

// Readers of the ranged statements take cells by these positions: _recno 0, the key 1 to 7, beds
// 8. INDEXED BY makes the prepare fail when the index is missing or unusable, so no other plan
// slips in.
const char* columns = "SELECT _recno, org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day INDEXED BY s_day__regdate ";
const char* order = " ORDER BY org, firm, regdate, guest_r, quota, ident, position, _recno LIMIT ?";

QByteArray ranged(const char* where) { return QByteArray(columns) + where + order; }

std::string_view view(sqlite3_stmt* s, int i)
{
    // The view points into SQLite's buffer and holds only until the statement is stepped or reset.
    return {reinterpret_cast<const char*>(sqlite3_column_text(s, i)), size_t(sqlite3_column_bytes(s, i))};
}

// Needs a guest of at least two bytes and an ident of at least ten. An ident with a space as its
// tenth byte and position 1 adds 32 + 1 = 33 to the segments.
void add_stored(sqlite3_stmt* s, tally& t)
{
    t.beds += sqlite3_column_int64(s, 8);
    if (view(s, 5)[0] == '0')
        ++t.allot;
    t.days += sqlite3_column_int64(s, 3) & 1;
    t.guests += view(s, 4)[1];
    t.segments += view(s, 6)[9] + sqlite3_column_int64(s, 7);
}

// Has to add exactly what add_stored adds for the same row, or a scan with unsaved rows would
// differ from one after their save.
void add_pending(const day_key& p, tally& t)
{
    t.beds += p.beds;
    if (p.quota[0] == '0')
        ++t.allot;
    t.days += p.jdn & 1;
    t.guests += p.guest[1];
    t.segments += p.ident[9] + p.position;
}

// The stored row `s` stands on against a pending row: below 0 when the stored row comes first.
int stored_against(sqlite3_stmt* s, const day_key& p)
{
    auto by_text = [&](int i, const QByteArray& b) { return view(s, i).compare(std::string_view(b.constData(), size_t(b.size()))); };
    auto by_number = [](long long a, long long b) { return a == b ? 0 : a < b ? -1 : 1; };
    if (int x = by_text(1, p.org)) return x;
    if (int x = by_text(2, p.firm)) return x;
    if (int x = by_number(sqlite3_column_int64(s, 3), p.jdn)) return x;
    if (int x = by_text(4, p.guest)) return x;
    if (int x = by_text(5, p.quota)) return x;
    if (int x = by_text(6, p.ident)) return x;
    if (int x = by_number(sqlite3_column_int64(s, 7), p.position)) return x;
    // Equal record numbers give 1, so the result is not 0 here and a pending row goes ahead of a
    // stored row with the same key.
    return sqlite3_column_int64(s, 0) < p.recno ? -1 : 1;
}

// Steps `s` (bound) for `rows` rows, the rows of `shadow` left out, `pending` merged in by the
// order: `stored(s)` on a stored row, `merged(p)` on a pending one.
template <class S, class P>
void merge_walk(sqlite3_stmt* s, int rows, const std::vector<day_key>& pending, const std::unordered_set<long long>& shadow,
                std::vector<day_key>::const_iterator pi, S&& stored, P&& merged)
{
    int n = 0;
    while (n < rows && sqlite3_step(s) == SQLITE_ROW) {
        if (!shadow.empty() && shadow.count(sqlite3_column_int64(s, 0)))
            continue;
        // With 3 rows asked, stored B and D and pending A and C: A goes before B, C before D, and
        // the count is full, so D is dropped below.
        for (; n < rows && pi != pending.end() && stored_against(s, *pi) > 0; ++pi, ++n)
            merged(*pi);
        if (n == rows)
            break;
        stored(s);
        ++n;
    }
    for (; n < rows && pi != pending.end(); ++pi, ++n)
        merged(*pi);
    sqlite3_reset(s);
}

}  // namespace

day_rows::day_rows(raw_writer& db)
    : db_(db),
      range_(db.prepare(ranged("WHERE _del = 0 AND (org, firm, regdate) >= (?, ?, ?)"))),
      one_(db.prepare(ranged("WHERE _del = 0 AND (org, firm, regdate) >= (?, ?, ?)"))),
      from_(db.prepare(ranged("WHERE _del = 0 AND (org, firm, regdate, guest_r, quota, ident, position, _recno) >= (?, ?, ?, ?, ?, ?, ?, ?)"))),
      key_(db.prepare("SELECT org, firm, regdate, guest_r, quota, ident, position, beds FROM s_day WHERE _recno = ?")),
      counter_(db.prepare("SELECT count(*) FROM s_day")),
      deleted_(db.prepare("SELECT count(*) FROM s_day WHERE _del < 0 OR _del > 0")),
      version_(db.prepare("SELECT _ver FROM s_day WHERE _recno = ?")),
      update_(db.prepare("UPDATE s_day SET beds = ?, _ver = _ver + 1 WHERE _recno = ? AND _ver = ?")),
      beds_(db.prepare("SELECT beds FROM s_day WHERE _recno = ?"))
{
}

tally day_rows::scan(const QByteArray& org, const QByteArray& firm, long long jdn, int rows, const std::vector<day_key>& pending,
                     const std::unordered_set<long long>& shadow)
{
    tally t;
    // Shadowed rows use up the statement's limit without being counted: 10 rows with 3 shadowed
    // ask for 13, so 10 are left even if all 3 fall in the range.
    bind_all(range_, org, firm, jdn, static_cast<long long>(rows + shadow.size()));
    merge_walk(range_, rows, pending, shadow, pending.begin(), [&](sqlite3_stmt* s) { add_stored(s, t); },
               [&](const day_key& p) { add_pending(p, t); });
    return t;
}

long long day_rows::seeks(const std::vector<std::pair<QByteArray, long long>>& keys)
{
    long long sum = 0;
    db_.in_read_transaction([&] {
        for (const auto& [firm, jdn] : keys) {
            bind_all(one_, "001", firm, jdn, 1LL);
            if (sqlite3_step(one_) == SQLITE_ROW && sqlite3_column_int64(one_, 3) == jdn)
                sum += sqlite3_column_int64(one_, 8);
            // SQLite refuses to bind a statement that was stepped and not reset, so this has to
            // come before the next key.
            sqlite3_reset(one_);
        }
    });
    return sum;
}

day_key day_rows::key_at(long long recno)
{
    day_key k;
    bind_all(key_, recno);
    if (sqlite3_step(key_) != SQLITE_ROW)
        qFatal("floor: no day row %lld", recno);
    k = {bytes(key_, 0), bytes(key_, 1), integer(key_, 2), bytes(key_, 3), bytes(key_, 4), bytes(key_, 5), integer(key_, 6), recno,
         integer(key_, 7)};
    sqlite3_reset(key_);
    return k;
}

long long day_rows::page(const day_key& from, int rows, const std::vector<day_key>& pending, const std::unordered_set<long long>& shadow)
{
    bind_all(from_, from.org, from.firm, from.jdn, from.guest, from.quota, from.ident, from.position, from.recno,
             static_cast<long long>(rows + shadow.size()));
    // A page may start in the middle of pending, so the rows before its key are passed over; one
    // equal to the key stays, as with >= in the statement.
    const auto pi = std::lower_bound(pending.begin(), pending.end(), from, [](const day_key& a, const day_key& b) { return a.tie() < b.tie(); });
    long long positive = 0;
    std::vector<QString> cells(6);
    merge_walk(from_, rows, pending, shadow, pi,
               [&](sqlite3_stmt* s) {
                   for (int c = 0; c < 6; ++c)
                       cells[size_t(c)] = text(s, c + 1);
                   positive += sqlite3_column_int64(s, 8) > 0;
               },
               [&](const day_key& p) { positive += p.beds > 0; });
    return positive;
}

long long day_rows::count()
{
    long long n = 0;
    db_.in_read_transaction([&] {
        each_row(counter_, [&](sqlite3_stmt* s) { n = integer(s, 0); });
        each_row(deleted_, [&](sqlite3_stmt* s) { n -= integer(s, 0); });
    });
    return n;
}

void day_rows::change(const std::vector<long long>& recnos, int round)
{
    db_.in_write_transaction([&] {
        for (long long r : recnos) {
            long long version = 0;
            each_row(bind_all(version_, r), [&](sqlite3_stmt* s) { version = integer(s, 0); });
            // Record 123 in round 4 gets 10 + 127 % 50 = 37, and 38 in the next round.
            run(bind_all(update_, 10 + (r + round) % 50, r, version));
            // No row changed means that the record is missing or has another version; exiting here
            // leaves the transaction uncommitted.
            if (sqlite3_changes(db_.handle()) != 1) {
                std::fprintf(stderr, "floor: the update of day row %lld found no row of its version\n", r);
                std::exit(1);
            }
        }
    });
}

answer day_rows::beds_of(const std::vector<long long>& recnos)
{
    answer a;
    for (long long r : recnos)
        each_row(bind_all(beds_, r), [&](sqlite3_stmt* s) { a.row(r, integer(s, 0)); });
    return a;
}

}  // namespace bench::files
