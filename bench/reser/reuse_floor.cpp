/*
 * Reads a record's head by record number, then uses the org, firm and ident found there to read
 * the path at position 1. read sums byte lengths and row counts over many records, and fields
 * gives chosen columns as text. Both use the same two statements, and the head must stay on its
 * row until the path is bound from it.
 */
#include "reuse_floor.h"

namespace bench::reser {

namespace {

// Column `name` of the row `st` stands on as text; empty where the row has no such column.
QByteArray column_text(sqlite3_stmt* st, const QByteArray& name)
{
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (name == sqlite3_column_name(st, c))
            return bytes(st, c);
    return {};
}

}  // namespace

reuse_floor::reuse_floor(const QString& hqvar) : db_(hqvar)
{
    // the key of the path first, then every column of the head
    head_ = db_.prepare("SELECT org, firm, ident, * FROM s_reser WHERE _recno = ?1");
    path_ = db_.prepare("SELECT * FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = 1");
}

long long reuse_floor::read(const std::vector<long long>& recnos)
{
    long long sum = 0, rows = 0;
    for (long long recno : recnos)
        db_.in_read_transaction([&] {
            // The return leaves just the lambda: a record number without a row adds nothing and
            // the loop goes on.
            if (sqlite3_step(bind_all(head_, recno)) != SQLITE_ROW)
                return;
            ++rows;
            for (int c = 0; c < sqlite3_column_count(head_); ++c)
                sum += sqlite3_column_bytes(head_, c);
            sum += raw_connection::read_all(bind_all(path_, bytes(head_, 0), bytes(head_, 1), bytes(head_, 2)), rows);
        });
    return sum + rows;
}

answer reuse_floor::fields(long long recno, const std::vector<QByteArray>& head_columns, const std::vector<QByteArray>& path_columns)
{
    answer a;
    db_.in_read_transaction([&] {
        // No head gives an empty answer; a head without a path gives the head's lines alone.
        if (sqlite3_step(bind_all(head_, recno)) != SQLITE_ROW)
            return;
        for (const QByteArray& c : head_columns)
            a.row("s_reser", c, column_text(head_, c));
        if (sqlite3_step(bind_all(path_, column_text(head_, "org"), column_text(head_, "firm"), column_text(head_, "ident"))) != SQLITE_ROW)
            return;
        for (const QByteArray& c : path_columns)
            a.row("s_reser_p", c, column_text(path_, c));
    });
    return a;
}

}  // namespace bench::reser
