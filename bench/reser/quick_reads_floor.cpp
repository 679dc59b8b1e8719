/*
 * Steps prepared statements over three SQLite files on one connection and returns how many rows
 * they gave. The constructor attaches the files and prepares the statements, so that a call just
 * binds and steps them. read opens a transaction around read_in_transaction; a caller that already
 * has one open on connection() calls the latter itself. Two rows go through kept, which asks
 * stands whether the copy of an earlier call still holds and reads the row again if not.
 */
#include "quick_reads_floor.h"

namespace bench::quick_save {

namespace {

// The statement of the change count of `table` in file `schema`, none where the file counts no
// changes.
sqlite3_stmt* change_count(raw_db& db, const char* schema, const char* table)
{
    // A SELECT from a table the file lacks cannot be prepared, so the schema's sqlite_master is
    // asked first.
    bool counted = false;
    each_row(db.prepare(QByteArray("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'table' AND name = '_hq_changes'"),
             [&](sqlite3_stmt*) { counted = true; });
    return counted ? db.prepare(QByteArray("SELECT n FROM ") + schema + "._hq_changes WHERE tab = '" + table + "'") : nullptr;
}

// Gives -1 for a statement without a row, which stands takes as no count. The second reset ends
// the read at once instead of leaving the statement open on its row.
long long first_integer(sqlite3_stmt* st)
{
    sqlite3_reset(st);
    const long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_reset(st);
    return n;
}

}  // namespace

// The version and the count are noted even when the key alone fails, since kept then reads the row
// again in the same transaction. With version 5 and count 12 seen, version 6 with count 12 leaves
// the row standing, while count 13 does not. A table without a count fails at each move of the
// version.
bool raw_reads::kept_row::stands(const QByteArray& for_key)
{
    bool same = !cells.empty() && key == for_key;
    const long long v = first_integer(version);
    if (v != version_seen) {
        version_seen = v;
        const long long n = count ? first_integer(count) : -1;
        if (n < 0 || n != count_seen)
            same = false;
        count_seen = n;
    }
    return same;
}

raw_reads::raw_reads(const QString& hqvar, const QString& hqshared, const QString& hqfix,
                     std::vector<std::vector<QByteArray>> counters)
    : db_(hqvar), counters_(std::move(counters))
{
    db_.attach("hqshared", hqshared);
    db_.attach("hqfix", hqfix);
    house_ = db_.prepare("SELECT * FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
    counter_ = db_.prepare("SELECT * FROM c_number WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3");
    room_ = db_.prepare("SELECT * FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 AND room = ?3");
    bookings_ = db_.prepare("SELECT ident, position, beds, bfill FROM s_reser_hq WHERE _del = 0 AND org = ?1 AND firm = ?2 AND room = ?3");
    path_ = db_.prepare("SELECT arrival, departure FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
                        "AND position = ?4");
    nights_ = db_.prepare("SELECT * FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
    guest_ = db_.prepare("SELECT * FROM hqshared.s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    code_ = db_.prepare("SELECT * FROM hqfix.c_code WHERE _del = 0 AND field = 'regcode   ' AND code = ?1");
    house_row_.version = db_.prepare("PRAGMA main.data_version");
    house_row_.count = change_count(db_, "main", "s_firm");
    code_row_.version = db_.prepare("PRAGMA hqfix.data_version");
    code_row_.count = change_count(db_, "hqfix", "c_code");
}

long long raw_reads::kept(kept_row& k, sqlite3_stmt* st, const QByteArray& key, const char* what)
{
    if (k.stands(key))
        return 1;
    k.cells.clear();
    k.key = key;
    const long long n = each_row(st, [&](sqlite3_stmt* row) {
        // Just the first row's columns are kept; the result still counts the rows found.
        if (k.cells.empty())
            for (int c = 0; c < sqlite3_column_count(row); ++c)
                k.cells.push_back(bytes(row, c));
    });
    if (n == 0)
        qFatal("floor: no %s", what);
    return n;
}

long long raw_reads::read_in_transaction(const request& r)
{
    long long rows = 0;
    const auto found = [&](sqlite3_stmt* st, const char* what) {
        long long n = 0;
        raw_connection::read_all(st, n);
        sqlite3_reset(st);
        if (n == 0)
            qFatal("floor: no %s", what);
        rows += n;
    };
    rows += kept(house_row_, bind_all(house_, r.org, r.firm), r.org + r.firm, "house");
    for (const std::vector<QByteArray>& k : counters_)
        found(bind_all(counter_, k[0], k[1], k[2]), "counter");
    found(bind_all(room_, r.org, r.firm, r.room), "room");
    // the beds the room's bookings hold on the nights: each booking's path, its dates (seconds
    // from the start of julian day 0, as the table stores a date-time)
    each_row(bind_all(bookings_, r.org, r.firm, r.room), [&](sqlite3_stmt* b) {
        ++rows;
        each_row(bind_all(path_, r.org, r.firm, bytes(b, 0), integer(b, 1)), [&](sqlite3_stmt* p) {
            // The bounds themselves do not overlap: for first 100 and nights 3 the stay runs from
            // 8,640,000 to 8,899,200, and a path that departs at the first or arrives at the
            // second adds nothing.
            rows += integer(p, 0) < (r.first + r.nights) * 86400 && integer(p, 1) > r.first * 86400 ? 1 : 0;
        });
    });
    long long n = 0;
    // BETWEEN takes both ends, hence the - 1: first 100 and nights 3 read days 100 to 102.
    raw_connection::read_all(bind_all(nights_, r.org, r.firm, r.first, r.first + r.nights - 1), n);
    rows += n;
    found(bind_all(guest_, r.org, r.firm, r.guest), "guest");
    rows += kept(code_row_, bind_all(code_, r.regcode), r.regcode, "reservation code");
    return rows;
}

long long raw_reads::read(const request& r)
{
    long long rows = 0;
    db_.in_read_transaction([&] { rows = read_in_transaction(r); });
    return rows;
}

}  // namespace bench::quick_save
