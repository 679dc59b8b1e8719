/*
 * Keeps a set of SQLite files behind one connection and answers the store's calls with SQL on it.
 * open_database attaches a file under its database name, and later statements reach the tables
 * through that name. Queries and changes bind their parameters in bind_all, and rows copies the
 * whole result out before its statement ends. Record, table and use locks go through one
 * record_locks object per database, made at the first lock, which also attaches the file.
 * Transactions span the connection, so one commit covers what was written in the attached files.
 */
#include "platform/db/internal/sqlite_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/field_codec.h"

namespace db {

sqlite_store::sqlite_store(const installation& inst, const QString& main_file, int busy_timeout_ms)
    : inst_(inst), conn_(std::make_unique<connection>(main_file, busy_timeout_ms))
{
    conn_->add_case_functions(code_page_map::get(QStringLiteral("windows-1252")));
}

sqlite_store::~sqlite_store() = default;

void sqlite_store::open_database(const QString& database)
{
    // SQLite refuses to attach a second file under a name in use, so a repeated call must end
    // here. The work database is never attached by this method.
    if (attached_.contains(database) || database == work_database())
        return;
    const QString file = inst_.database_file(database);
    // Attaching can create a missing file but not the folder it lies in.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw error(errc::io, {}, {}, QStringLiteral("cannot create the folder of %1").arg(file));
    conn_->attach(connection::quote(database), QFile::encodeName(file), file);
    // A rollback journal (not WAL): only then is a commit across the attached files atomic.
    conn_->exec("PRAGMA " + connection::quote(database) + ".journal_mode = DELETE");
    attached_ << database;
}

bool sqlite_store::has_table(const QString& database, const QString& table)
{
    // The database must be attached already, since nothing here opens it. count(*) gives one row
    // even when no name matches, so the cell read below exists.
    result r = rows("SELECT count(*) FROM " + connection::quote(database) + ".sqlite_master WHERE type = 'table' AND name = ?",
                    {sql_value::text(table.toUtf8())}, table);
    return r.at(0, 0).i > 0;
}

void sqlite_store::exec(const std::string& sql, const QString& table)
{
    conn_->exec(sql, table);
}

void sqlite_store::bind_all(statement& st, const std::vector<sql_value>& params)
{
    // SQLite numbers parameters from 1 and the vector from 0: params[0] goes to ?1, params[2] to
    // ?3.
    for (size_t i = 0; i < params.size(); ++i)
        conn_->check(field_codec::bind(st.get(), int(i) + 1, params[i]));
}

long long sqlite_store::run(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    statement st(*conn_, sql, table);
    bind_all(st, params);
    st.run();
    return conn_->changes();
}

store::result sqlite_store::rows(const std::string& sql, const std::vector<sql_value>& params, const QString& table)
{
    statement st(*conn_, sql, table);
    bind_all(st, params);
    result r;
    // The columns counted after the first step: a statement kept from before its table was
    // made again is prepared again there, with the table's new columns.
    bool row = st.step();
    r.columns = sqlite3_column_count(st.get());
    // Cells are appended row by row, with `nulls` in step: with 3 columns, column 1 of row 2 is at
    // index 2 * 3 + 1 = 7 in both.
    for (; row; row = st.step()) {
        for (int c = 0; c < r.columns; ++c) {
            // The type is asked before the value is read, because reading a blob as text may
            // convert it and leave the type undefined.
            const int type = sqlite3_column_type(st.get(), c);
            r.nulls.push_back(type == SQLITE_NULL);
            if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                // The text is fetched before its byte count, so that the count is that of the
                // converted form. QByteArray copies the bytes, as SQLite's pointer is good only
                // until the next step.
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), c));
                r.cells.push_back(sql_value::text(QByteArray(t ? t : "", sqlite3_column_bytes(st.get(), c))));
            } else {
                // A NULL also lands here and reads as 0; only its entry in `nulls` tells it from a
                // stored 0.
                r.cells.push_back(sql_value::integer(sqlite3_column_int64(st.get(), c)));
            }
        }
    }
    return r;
}

// Own commits count in the connection's changes, others' in each file's data version.
unsigned long long sqlite_store::data_stamp()
{
    // Each number is hashed on top of the previous result, so the order of the attached files
    // counts and attaching another one changes the stamp too. A data version means something only
    // to the connection that read it: compare stamps of the same store only.
    long long v = sqlite3_total_changes64(conn_->handle());
    unsigned long long h = stamp_hash(&v, sizeof v);
    for (const QString& d : attached_) {
        v = rows("PRAGMA " + connection::quote(d) + ".data_version", {}).at(0, 0).i;
        h = stamp_hash(&v, sizeof v, h);
    }
    return h;
}

bool sqlite_store::lock_record(const QString& database, const QString& table, long long recno, int timeout_ms,
                               const std::function<bool(int)>& between)
{
    auto& locks = locks_[database];
    if (!locks) {
        open_database(database);   // the lock bytes are in the database file
        locks = std::make_unique<record_locks>(inst_.database_file(database));
    }
    return locks->lock(table, recno, timeout_ms, between);
}

void sqlite_store::unlock_record(const QString& database, const QString& table, long long recno)
{
    // find, not [], which would add an empty entry for a database that was never locked.
    auto it = locks_.find(database);
    if (it != locks_.end())
        it->second->unlock(table, recno);
}

// The entry stays after the last unlock, so holds_nothing_of_its_own remains false once a lock was
// asked for.
record_locks& sqlite_store::locks_of(const QString& database)
{
    auto& locks = locks_[database];
    if (!locks) {
        open_database(database);
        locks = std::make_unique<record_locks>(inst_.database_file(database));
    }
    return *locks;
}

bool sqlite_store::use_table(const QString& database, const QString& table, use_kind k)
{
    return locks_of(database).use_table(table, k);
}

void sqlite_store::end_use(const QString& database, const QString& table, use_kind k)
{
    if (auto it = locks_.find(database); it != locks_.end())
        it->second->end_use(table, k);
}

bool sqlite_store::lock_table(const QString& database, const QString& table) { return locks_of(database).lock_table(table); }

void sqlite_store::unlock_table(const QString& database, const QString& table)
{
    if (auto it = locks_.find(database); it != locks_.end())
        it->second->unlock_table(table);
}

void sqlite_store::begin()
{
    // IMMEDIATE takes the write lock at the start instead of at the first write, so a busy file
    // shows before any work is done. SQLite does not nest BEGIN: a second one before commit or
    // rollback fails.
    conn_->exec("BEGIN IMMEDIATE");
}

void sqlite_store::commit()
{
    conn_->exec("COMMIT");
}

std::unique_ptr<prepared> sqlite_store::prepare_once(const std::string& sql, const QString& table)
{
    // The caller owns the result, which works on this store's connection and so must be gone
    // before the store is.
    return std::make_unique<sqlite_prepared>(*conn_, conn_->prepare_uncached(sql, table));
}

long long sqlite_store::total_changes() const
{
    // A running total since the connection was opened; a rollback does not lower it.
    return sqlite3_total_changes64(conn_->handle());
}

bool sqlite_store::in_transaction()
{
    // Asked of SQLite rather than kept in a flag, because some errors make it roll back on its
    // own. Autocommit is off exactly while a transaction is open.
    return !sqlite3_get_autocommit(conn_->handle());
}

void sqlite_store::rollback()
{
    // Fails when no transaction is open, which in_transaction can tell beforehand.
    conn_->exec("ROLLBACK");
}

}  // namespace db
