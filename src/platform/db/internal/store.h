// The SQL store under the table layer, seen through what the layer needs of it: the three
// databases as named containers of tables, statements with positional parameters, rows
// of stored forms (integers and texts, see field_codec) and transactions across the
// databases. SQLite keeps its files (sqlite_store), an installation whose workstations
// are separate machines uses a database server (pg_store); the statements are the same
// portable SQL, the dialects differ only where store_dialect says.
#pragma once

#include <utility>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/db/internal/key_plan.h"
#include "platform/db/internal/use_kind.h"
#include "platform/db/internal/prepared.h"

namespace db {

class table_layout;

enum class store_dialect { sqlite, postgresql };

class store {
public:
    virtual ~store() = default;

    virtual store_dialect dialect() const = 0;
    // Makes `database` ("hqfix", "hqvar", "hqshared") reachable under its own name,
    // creating its container (file, schema) when missing.
    virtual void open_database(const QString& database) = 0;
    // "database"."table" as statements name it.
    virtual std::string qualified(const QString& database, const QString& table) const;
    // The database of work cursors and query results: tables private to this store's
    // connection, gone with it (SQLite's temp database, the server's temporary schema).
    // Always open; create_table, qualified and has_table take it like the others.
    static QString work_database() { return QStringLiteral("temp"); }
    virtual bool has_table(const QString& database, const QString& table) = 0;  // of an opened database

    // Statements without results; several separated by semicolons.
    virtual void exec(const std::string& sql, const QString& table = {}) = 0;
    // One statement with `?` placeholders bound in order (sql_value::null for a NULL);
    // returns the rows it changed.
    virtual long long run(const std::string& sql, const std::vector<sql_value>& params, const QString& table = {}) = 0;
    // The rows of a query: a text cell where the store holds text, an integer elsewhere
    // (NULL reads as integer 0 with `is_null` set in the row's mask).
    struct result {
        int columns = 0;
        std::vector<sql_value> cells;   // row after row
        std::vector<char> nulls;        // per cell
        size_t rows() const { return columns ? cells.size() / size_t(columns) : 0; }
        const sql_value& at(size_t row, int col) const { return cells[row * size_t(columns) + size_t(col)]; }
        bool is_null(size_t row, int col) const { return nulls[row * size_t(columns) + size_t(col)] != 0; }
    };
    virtual result rows(const std::string& sql, const std::vector<sql_value>& params, const QString& table = {}) = 0;

    // Changes whenever anyone may have committed since the last call (for window refresh);
    // stays the same while nobody writes. Extra changes only cost a refresh.
    virtual unsigned long long data_stamp() = 0;

    // Record locks shared by every workstation of the installation, held until unlocked or
    // until the store is gone (its process ended or died, its connection dropped):
    // granted at once or after waiting in turn up to `timeout_ms`, `between(waited_ms)`
    // called between tries (false gives up).
    virtual bool lock_record(const QString& database, const QString& table, long long recno, int timeout_ms,
                             const std::function<bool(int)>& between = {}) = 0;
    virtual void unlock_record(const QString& database, const QString& table, long long recno) = 0;
    // Uses and locks of whole tables (lock_holder::use_table), held by this connection.
    virtual bool use_table(const QString& database, const QString& table, use_kind k) = 0;
    virtual void end_use(const QString& database, const QString& table, use_kind k) = 0;
    virtual bool lock_table(const QString& database, const QString& table) = 0;
    virtual void unlock_table(const QString& database, const QString& table) = 0;

    // One transaction over all databases: a save across them is committed whole or not at all.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // What a data session and its cursors drive directly.
    // A prepared statement of the store's cache, for statements run again and again
    // (the cursors' reads and saves): owned by the store, reset, bindings cleared.
    virtual prepared* prepare(const std::string& sql, const QString& table = {}) = 0;
    // A statement for one run (a text made once), outside the cache.
    virtual std::unique_ptr<prepared> prepare_once(const std::string& sql, const QString& table = {}) = 0;
    // Drops the cached statements whose text holds `fragment` (a dropped work table's).
    virtual void forget_naming(const std::string& fragment) = 0;
    // Changes whenever cached statements are dropped, so that holders of their pointers
    // know to prepare them again.
    virtual unsigned cache_generation() const = 0;
    virtual long long changes() const = 0;         // rows the last INSERT, UPDATE or DELETE changed
    virtual long long total_changes() const = 0;   // rows this connection changed so far
    // The statements run through the store's cache and the rows they gave so far (0 where
    // the store does not count them), for the benchmarks.
    virtual std::pair<long long, long long> counts() const { return {0, 0}; }
    virtual bool in_transaction() = 0;
    // Waits up to `timeout_ms` for another writer (the writer's turn, a row another
    // transaction holds), calling `between(waited_ms)` between tries; false from it ends
    // the wait with errc::busy.
    virtual void set_busy_wait(int timeout_ms, std::function<bool(int)> between) = 0;

    // FNV-1a over the bytes of `data`, continued from `h`.
    static unsigned long long stamp_hash(const void* data, size_t size, unsigned long long h = 1469598103934665603ull);

    // Creates the table and the indexes of its tags in `database`.
    void create_table(const QString& database, const table_layout& layout, bool nullable = false);

    template <class F>
    void transaction(F&& body)
    {
        begin();
        try {
            body();
            commit();
        } catch (...) {
            try {
                rollback();
            } catch (...) {
            }
            throw;
        }
    }
};

}  // namespace db
