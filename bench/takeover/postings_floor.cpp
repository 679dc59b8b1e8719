/*
 * Numbers postings from two counter rows and stores them through five statements prepared once on
 * a single connection. The numbering commits posting by posting, while the finished rows wait in a
 * vector and are written later in a transaction of their own. A number is therefore in the file
 * before the head and lines that carry it, and the last partial batch needs a store after the
 * loop. The tally reads the result back on a separate connection.
 */
#include "postings_floor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <QString>

#include "bench_raw.h"

namespace bench_takeover {

namespace {

void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The caller owns the statement and has to finalize it. An SQL error is printed and gives back
// null.
sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        std::printf("floor: %s: %s\n", sql, sqlite3_errmsg(db));
    return st;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as the result of pad
// may be gone before the step.
void text(sqlite3_stmt* st, int at, const std::string& t) { sqlite3_bind_text(st, at, t.c_str(), int(t.size()), SQLITE_TRANSIENT); }

// Fills with blanks on the right or cuts to the width: "pos-007" at width 10 gets three blanks.
std::string pad(std::string t, size_t width) { return t.size() >= width ? t.substr(0, width) : t + std::string(width - t.size(), ' '); }
// Fills on the left and, unlike pad, does not cut: 42 at width 12 becomes ten blanks and 42, while
// a longer number keeps all its digits.
std::string right(long long n, size_t width)
{
    const std::string t = std::to_string(n);
    return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}

}  // namespace

void postings_floor(const std::string& file, int postings, int desks)
{
    bench::raw_writer writer(QString::fromStdString(file));
    sqlite3* const db = writer.handle();
    sqlite3_stmt* read = prepare(db, "SELECT anumber, nnumber, nnumber2 FROM c_number WHERE field = ?");
    // The literal carries its trailing blank because the key is ten characters wide, the same
    // value that pad gives the read statement.
    sqlite3_stmt* raise_journal = prepare(db, "UPDATE c_number SET nnumber2 = ? WHERE field = 'journalno '");
    sqlite3_stmt* raise_desk = prepare(db, "UPDATE c_number SET nnumber = ? WHERE field = ?");
    sqlite3_stmt* head = prepare(db, "INSERT INTO s_jhead (org, firm, ident, jnumber, journal, journalno, journalpno, jinvno, jdayno, "
                                     "jposno, jstate, transact, amount, eamount, user) VALUES "
                                     "('580', '011', ?, 1, ?, ?, ?, ?, ?, ?, '2', '20', 100, 100, '*CONV     ')");
    sqlite3_stmt* line = prepare(db, "INSERT INTO s_journal (org, firm, ident, jnumber, journal, journalno, journalpno, jinvno, jdayno, "
                                     "jposno, jstate, jtype, amount, eamount, user) VALUES "
                                     "('580', '011', ?, 1, ?, ?, ?, ?, ?, ?, '2', 'P', ?, ?, '*CONV     ')");
    int pending = 0;
    struct row {
        std::string ident, journal, jdayno, desk;
        long long journalno, pno, receipt;
    };
    std::vector<row> rows;
    // Writes the waiting rows in one transaction and empties the vector. A statement must be reset
    // after its step before it can be bound again; each pass binds every parameter anew, so
    // nothing is left over from the row before.
    auto store = [&] {
        exec(db, "BEGIN");
        for (const row& r : rows) {
            text(head, 1, r.ident);
            text(head, 2, r.journal);
            sqlite3_bind_int64(head, 3, r.journalno);
            sqlite3_bind_int64(head, 4, r.pno);
            sqlite3_bind_int64(head, 5, r.receipt);
            text(head, 6, r.jdayno);
            text(head, 7, r.desk);
            sqlite3_step(head);
            sqlite3_reset(head);
            // The two lines cancel out, 100 and -100.
            for (int sign : {1, -1}) {
                text(line, 1, r.ident);
                text(line, 2, r.journal);
                sqlite3_bind_int64(line, 3, r.journalno);
                sqlite3_bind_int64(line, 4, r.pno);
                sqlite3_bind_int64(line, 5, r.receipt);
                text(line, 6, r.jdayno);
                text(line, 7, r.desk);
                sqlite3_bind_int64(line, 8, 100 * sign);
                sqlite3_bind_int64(line, 9, 100 * sign);
                sqlite3_step(line);
                sqlite3_reset(line);
            }
        }
        exec(db, "COMMIT");
        rows.clear();
    };
    for (int i = 0; i < postings; ++i) {
        char desk[12];   // room for any int, so that the compiler sees no cut
        std::snprintf(desk, sizeof desk, "%03d", i % desks + 1);
        const std::string desk_row = pad(std::string("pos-") + desk, 10);
        // IMMEDIATE takes the write lock before the counters are read, so no other connection can
        // raise them between the read and the update.
        exec(db, "BEGIN IMMEDIATE");
        text(read, 1, pad("journalno", 10));
        sqlite3_step(read);
        // The text is copied before the reset, which ends the life of the pointer SQLite returned.
        // The column must hold at least two bytes.
        const std::string journal(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), 2);
        // The journal row's nnumber is only read and passed on; its nnumber2 is what counts the
        // postings.
        const long long journalno = sqlite3_column_int64(read, 1);
        const long long pno = sqlite3_column_int64(read, 2) + 1;
        sqlite3_reset(read);
        text(read, 1, desk_row);
        sqlite3_step(read);
        const std::string jdayno(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), 10);
        const long long receipt = sqlite3_column_int64(read, 1) + 1;
        sqlite3_reset(read);
        sqlite3_bind_int64(raise_journal, 1, pno);
        sqlite3_step(raise_journal);
        sqlite3_reset(raise_journal);
        sqlite3_bind_int64(raise_desk, 1, receipt);
        text(raise_desk, 2, desk_row);
        sqlite3_step(raise_desk);
        sqlite3_reset(raise_desk);
        exec(db, "COMMIT");
        // The ident is 17 characters: desk 3, journal 2, number 12. With journal 11, posting 21 on
        // desk 001 gives 00111, ten blanks and 21.
        rows.push_back({std::string(desk) + journal + right(pno, 12), journal, jdayno, desk, journalno, pno, receipt});
        if (++pending >= 256) {
            store();
            pending = 0;
        }
    }
    // Takes what the last full batch left: 1,000 postings make three batches of 256 and 232
    // remaining rows.
    store();
    // SQLite wants its statements finalized before their connection closes, which happens no
    // earlier than the end of this function.
    for (sqlite3_stmt* st : {read, raise_journal, raise_desk, head, line})
        sqlite3_finalize(st);
}

posting_tally tally(const std::string& file)
{
    bench::raw_db reader(QString::fromStdString(file));
    sqlite3* const db = reader.handle();
    posting_tally t;
    // Gives the first column of the first row, or -1 if there is no row, as when the journal
    // counter is absent. A sum over no desks is NULL and reads as 0.
    auto one = [&](const char* sql) {
        sqlite3_stmt* st = prepare(db, sql);
        long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    t.heads = one("SELECT count(*) FROM s_jhead");
    t.lines = one("SELECT count(*) FROM s_journal");
    t.last_posting = one("SELECT nnumber2 FROM c_number WHERE field = 'journalno '");
    t.receipts = one("SELECT sum(nnumber) FROM c_number WHERE field LIKE 'pos-%'");
    return t;
}

}  // namespace bench_takeover
