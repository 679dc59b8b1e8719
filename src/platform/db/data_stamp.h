// Narrower stamps than session::data_stamp, for readers that keep copies of a few tables.
#pragma once

#include <memory>

#include "platform/db/db_fwd.h"

namespace db {

// What this session did to the file that holds `of`'s table: its writes there, its
// rollbacks and its switches of databases. Asks nothing of the store.
unsigned long long own_writes(session& s, const cursor& of);

// What session::data_stamp gives, for the one file that holds `of`'s table (on the server,
// the server's stamp), with this session's part taken from own_writes: asking a file's
// state takes its lock, so a reader of one file asks that one alone, and the session's
// writes to its work tables do not count.
unsigned long long data_stamp(session& s, const cursor& of);

// The stamp of `of`'s table alone where its file keeps a change count of that table (the
// file's `_hq_changes`): the count, this session's rollbacks and switches of databases, so
// that a commit to the file's other tables leaves it as it was; of a table without a count,
// data_stamp(s, of). On the files the counts are read again only once the file's version or
// this session's writes moved; on the server at every call, but once in a read transaction.
// With `file_asked` the caller asked the file a moment ago for another of its counted tables
// (table_stamp, nothing written since): the counts that read left stand, the file is not
// asked again.
unsigned long long table_stamp(session& s, const cursor& of, bool file_asked = false);

// Whether table_stamp of `of` is its table's change count (its file counts the table), not
// the file's stamp.
bool table_counted(session& s, const cursor& of);

// Whether two cursors of one session have their tables in the same file: one data_stamp
// then answers for both.
bool same_file(const cursor& a, const cursor& b);

// The number of the read that gave the rows of the session's last session::kept_rows call:
// the same while those rows stay kept, a new one whenever they are read (inside a
// transaction, where they are read afresh, at every call). A reader that derives something
// of its own from kept rows keeps it while this number stands. 0 before the first call.
unsigned long long kept_rows_read(const session& s);

// The number of the session's open read transaction (read_transaction), 0 when none is
// open; each has a number of its own. While one is open the session's reads see one state:
// another process cannot commit to a file it has read, and a write of the session ends it
// first.
unsigned long long read_transaction_number(const session& s);

// What a reader keeps with the session's connection under a name of its own: its copies of
// rows with the stamps they were read under. A connection kept for the next session of the
// installation (docs/architecture.md, "Connections to the files kept for the next session")
// takes them along, and that session's stamps go on from this one's (its own writes and
// rollbacks are counted on, the files' data versions are the connection's), so that a copy
// made in an earlier session is checked as one made in this session is. A new connection,
// and a session on the server, starts with nothing here.
std::shared_ptr<void>& connection_kept(session& s, const char* name);

}  // namespace db
