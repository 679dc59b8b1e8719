// One SQLite connection of a data session, with its cache of prepared statements.
#pragma once

#include <sqlite3.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/db/internal/prepared.h"

namespace db {

enum class errc;
class code_page_map;
class connection;
class store;

// A statement of the connection's cache.
// The kind of a SQLite value type (SQLITE_INTEGER, ...); blobs read as text.
inline column_kind column_kind_of(int sqlite_type)
{
    switch (sqlite_type) {
    case SQLITE_INTEGER: return column_kind::integer;
    case SQLITE_FLOAT: return column_kind::real;
    case SQLITE_NULL: return column_kind::null;
    default: return column_kind::text;
    }
}

class sqlite_prepared final : public prepared {
public:
    sqlite_prepared(connection& c, sqlite3_stmt* s);
    ~sqlite_prepared() override;
    sqlite_prepared(const sqlite_prepared&) = delete;
    sqlite_prepared& operator=(const sqlite_prepared&) = delete;

    void bind(int i, long long v, const QString& table) override;
    void bind(int i, const char* text, int len, const QString& table) override;
    void bind_null(int i, bool text, const QString& table) override;
    void bind_static(int i, const char* text, int len, const QString& table) override;
    using prepared::bind;
    using prepared::bind_static;
    bool step(const QString& table) override;
    void reset() override
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        begun_ = false;
    }
    int column_count() override { return sqlite3_column_count(s_); }
    column_kind column_type(int c) override { return column_kind_of(sqlite3_column_type(s_, c)); }
    long long column_int(int c) override { return sqlite3_column_int64(s_, c); }
    const char* column_text(int c) override
    {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
        return t ? t : "";
    }
    int column_bytes(int c) override { return sqlite3_column_bytes(s_, c); }
    sqlite3_stmt* native() override { return s_; }

private:
    connection* c_;
    sqlite3_stmt* s_;
    // What the statement changes, as its preparation told (see connection::triggers_aside):
    // the tables it writes ("database.table", lower case), and whether it changes anything
    // else (the schema, a setting).
    bool readonly_ = true;
    bool changes_other_ = false;
    bool begun_ = false;  // stepped since the last reset
    std::vector<std::string> writes_;
    friend class connection;
};

class connection {
public:
    // The statements this connection ran through its cache and the rows they gave, for the
    // benchmarks (store::counts).
    long long statements_run() const { return statements_run_; }
    long long rows_read() const { return rows_read_; }
    // Opens (creates) `file` as the main database.
    explicit connection(const QString& file, int busy_timeout_ms = 10000);
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    sqlite3* handle() const { return db_; }
    // Waits up to `timeout_ms` for another writer, calling `between(waited_ms)` between
    // tries; false from it ends the wait (the statement then reports SQLITE_BUSY).
    void set_busy_wait(int timeout_ms, std::function<bool(int)> between = {});
    // Read holds of this thread's connections that end when another connection of the same
    // thread waits for a lock (session::impl::hold_reads): the lock waited for may be theirs,
    // and nothing else would end them while this thread waits. `let_go` ends the hold of
    // `holder`; `hold_ended` takes it off the list.
    static void hold_taken(const connection* holder, std::function<void()> let_go);
    static void hold_ended(const connection* holder);
    // ATTACH DATABASE `name` (a file name or a file: URI) AS `schema`, `file` being the file it
    // opens: a lock on it that outlasts the wait is named although the file is not attached.
    void attach(const std::string& schema, const QByteArray& name, const QString& file);
    // Runs statements without results; throws db::error naming `table`.
    void exec(const std::string& sql, const QString& table = {});
    // A cached prepared statement (reset, bindings cleared). Throws db::error.
    sqlite_prepared* prepare(const std::string& sql, const QString& table = {});
    // A statement outside the cache (for one-off text); the caller finalizes it.
    sqlite3_stmt* prepare_uncached(const std::string& sql, const QString& table = {});
    void forget(const std::string& sql);   // drops a cached statement
    void forget_naming(const std::string& fragment);  // drops the cached statements whose text holds it
    void clear_cache();                    // finalizes every cached statement
    size_t cached_statements() const { return cache_.size(); }

    // The connection's SQL triggers (those of the day rows' totals) stand aside while a
    // caller writes rows whose work it does itself (`hold_triggers`, until
    // `release_triggers`). Released, they stay off until a statement that may fire one
    // runs: it finds them on again (sqlite_prepared::step, exec). Each switch makes the
    // connection prepare every statement again, and the reads and other tables' writes
    // between two such saves need no triggers.
    void hold_triggers();
    void release_triggers() { held_ = false; }
    // On again now, when off (a released hold).
    void triggers_back();
    bool triggers_held() const { return held_; }
    bool triggers_off() const { return off_; }

    // Throws db::error for a result that is not OK/ROW/DONE.
    void check(int rc, const QString& table = {}, const QString& key = {}) const;
    [[noreturn]] void fail(int rc, const QString& table, const QString& key) const;
    // The layer's error code for an SQLite result code: the one mapping of the layer.
    static errc code_of(int rc);
    long long changes() const { return sqlite3_changes64(db_); }
    // Changes whenever cached statements are finalized, so that holders of their pointers
    // know to prepare them again.
    unsigned cache_generation() const { return cache_.generation(); }
    long long last_rowid() const { return sqlite3_last_insert_rowid(db_); }

    static std::string quote(const QString& identifier);  // "name", doubled quotes inside
    // The name a quoted identifier stands for (quote's inverse); a name without quotes as it is.
    static std::string unquote(const std::string& name);
    // hq_upper and hq_lower: the UPPER and LOWER of the queries on texts in their stored form.
    void add_case_functions(const code_page_map& map);

    // Runs `body` in a write transaction taken at once (BEGIN IMMEDIATE): committed when
    // it returns, rolled back when it throws (the exception goes on).
    template <class F>
    void immediate_transaction(F&& body)
    {
        exec("BEGIN IMMEDIATE");
        try {
            body();
            exec("COMMIT");
        } catch (...) {
            try {
                exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    }

    // Called when a statement meets a damaged page (SQLITE_CORRUPT, SQLITE_NOTADB), before
    // the error is thrown as errc::damaged; what it returns (which file, what was found)
    // becomes the error's text when not empty.
    void set_damage_hook(std::function<QString()> hook) { damage_hook_ = std::move(hook); }

    // For a lock that outlasted the busy wait: which attached files another connection
    // holds locked, with the time waited, e.g. "hqvar.db (/inst/DATA_VAR) stayed locked
    // by another program for 10 s".
    QString locked_files_text() const;

    // Bytes 18-39 of the header of attached file `schema` (its journal format, change counter,
    // size and free pages), read through its own file handle without a lock; false where the
    // file is shorter or not in rollback-journal form (a WAL file's commits leave the header).
    // Every commit to the file moves the counter, so while these bytes stand no commit has
    // ended since they were read; a commit under way may show early, never late.
    using file_header = std::array<unsigned char, 22>;
    bool read_header(const std::string& schema, file_header& out) const;

private:
    friend class sqlite_prepared;
    // Before a statement that changes something runs while the triggers are off and released.
    void before_change(const sqlite_prepared& p);
    bool has_triggers(const std::string& table);
    static int on_authorize(void* self, int action, const char* a1, const char* a2, const char* db, const char* trigger);
    // What the statement being prepared changes (filled by on_authorize).
    std::vector<std::string> preparing_writes_;
    bool preparing_other_ = false;
    bool off_ = false, held_ = false;
    std::unordered_map<std::string, bool> trigger_tables_;  // per table, for one time off
    [[noreturn]] void throw_rc(int rc, const QString& table, const QString& key, const QString& text) const;
    static int on_busy(void* self, int tries);
    int busy_ms_ = 10000;
    std::function<bool(int)> between_;
    long long busy_start_ = 0;
    mutable int waited_ms_ = 0;  // of the last wait, for its message
    QString attaching_;          // the file of the ATTACH running, for the same message
    sqlite3* db_ = nullptr;
    long long statements_run_ = 0, rows_read_ = 0;
    statement_cache<sqlite_prepared> cache_;
    std::unordered_map<std::string, sqlite3_stmt*> savepoints_;  // exec's SAVEPOINT and RELEASE texts
    sqlite3_stmt* read_begin_commit_[2] = {nullptr, nullptr};     // exec's BEGIN and COMMIT
    std::function<QString()> damage_hook_;
    mutable bool in_damage_hook_ = false;
};

// Uses a cached statement for one run and resets it afterwards, so that no statement
// stays active: an active read statement would keep other processes from committing.
// The same on every store (a store's prepare gives the statement).
class statement {
public:
    statement(connection& c, const std::string& sql, const QString& table = {}) : s_(c.prepare(sql, table)), table_(table) {}
    statement(store& st, const std::string& sql, const QString& table = {});
    statement(store&, prepared* p, const QString& table = {}) : s_(p), table_(table) {}
    statement(prepared* p, const QString& table = {}) : s_(p), table_(table) {}
    ~statement() { if (s_) s_->reset(); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    // The SQLite statement (nullptr on the server).
    sqlite3_stmt* get() const { return s_->native(); }
    prepared& prep() const { return *s_; }
    void bind(int i, long long v) { s_->bind(i, v, table_); }
    void bind(int i, const QByteArray& utf8) { s_->bind(i, utf8.constData(), int(utf8.size()), table_); }
    void bind(int i, const sql_value& v) { s_->bind(i, v, table_); }
    // `v` stays as it is until this statement is reset (see prepared::bind_static).
    void bind_static(int i, const sql_value& v) { s_->bind_static(i, v, table_); }
    void bind_null(int i, bool text = false) { s_->bind_null(i, text, table_); }
    // True while a row is available.
    bool step() { return s_->step(table_); }
    void run() { while (step()) {} }
    long long column_int(int i) const { return s_->column_int(i); }
    column_kind column_type(int i) const { return s_->column_type(i); }
    const char* column_text(int i) const { return s_->column_text(i); }
    int column_bytes(int i) const { return s_->column_bytes(i); }
    int column_count() const { return s_->column_count(); }
    void reset() { s_->reset(); }

private:
    prepared* s_;
    QString table_;
};

}  // namespace db
