// The store of an installation whose workstations are separate machines: one PostgreSQL
// database, the three databases of the installation as three schemas of it, so that a
// save across them is one server transaction. One connection per store; statements
// with `?` placeholders are sent with typed parameters (never spliced into the text).
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/db/internal/store.h"
#include "platform/db/store_settings.h"

struct pg_conn;
struct pg_result;

namespace db {

class pg_store : public store {
public:
    // Connects; throws db::error(errc::io) with the server's message when it cannot.
    // A lock another connection holds (the writer's turn, a row) is waited for up to
    // `busy_timeout_ms`, then the statement fails with errc::busy.
    explicit pg_store(const store_settings& s, int busy_timeout_ms = 10000);
    const store_settings& settings() const { return settings_; }
    ~pg_store() override;
    pg_store(const pg_store&) = delete;
    pg_store& operator=(const pg_store&) = delete;

    store_dialect dialect() const override { return store_dialect::postgresql; }
    void open_database(const QString& database) override;
    std::string qualified(const QString& database, const QString& table) const override;
    bool has_table(const QString& database, const QString& table) override;
    void exec(const std::string& sql, const QString& table = {}) override;
    long long run(const std::string& sql, const std::vector<sql_value>& params, const QString& table = {}) override;
    result rows(const std::string& sql, const std::vector<sql_value>& params, const QString& table = {}) override;
    unsigned long long data_stamp() override;
    bool lock_record(const QString& database, const QString& table, long long recno, int timeout_ms,
                     const std::function<bool(int)>& between = {}) override;
    void unlock_record(const QString& database, const QString& table, long long recno) override;
    bool use_table(const QString& database, const QString& table, use_kind k) override;
    void end_use(const QString& database, const QString& table, use_kind k) override;
    bool lock_table(const QString& database, const QString& table) override;
    void unlock_table(const QString& database, const QString& table) override;
    // A write transaction waits for its turn as on the files (BEGIN IMMEDIATE): one
    // transaction-level advisory lock of the database is the writer's, so a transaction
    // that counts and then writes (the last beds of a night) sees no other writer's rows
    // appear between its count and its commit.
    void begin() override;
    void commit() override;
    void rollback() override;

    // Prepared once per text on the server (per kinds of its parameters), run with one
    // round trip, its rows then read from the result.
    prepared* prepare(const std::string& sql, const QString& table = {}) override;
    std::unique_ptr<prepared> prepare_once(const std::string& sql, const QString& table = {}) override;
    void forget_naming(const std::string& fragment) override;
    unsigned cache_generation() const override { return cache_.generation(); }
    long long changes() const override { return changes_; }
    long long total_changes() const override { return total_changes_; }
    bool in_transaction() override;
    void set_busy_wait(int timeout_ms, std::function<bool(int)> between) override;
    // A record lock this store holds.
    bool holds_record(const QString& database, const QString& table, long long recno) const;
    // A read transaction: every read sees the state of its start.
    void begin_read();

    // `?` placeholders outside quotes and comments become $1, $2 ... in turn; numbered
    // ones (?1, ?2) keep their numbers.
    static std::string numbered_placeholders(const std::string& sql);

    class statement_impl;

private:
    store_settings settings_;
    friend class statement_impl;
    pg_result* send(const std::string& sql, const std::vector<sql_value>& params, const QString& table);
    // The cached statement of `sql`, reset and its values bound.
    statement_impl& bound(const std::string& sql, const std::vector<sql_value>& params, const QString& table);
    [[noreturn]] void fail(pg_result* r, const QString& table);
    void counted(pg_result* r);   // the rows a statement changed
    std::string lock_timeout_sql() const;
    std::string start(const char* begin);   // BEGIN, after a lock time set meanwhile
    bool try_advisory(long long key);
    void release_advisory(long long key);
    pg_conn* conn_ = nullptr;
    QString database_;
    std::set<long long> held_;   // advisory keys of the records this store holds
    statement_cache<statement_impl> cache_;
    long long names_ = 0;        // of statements prepared on the server
    long long changes_ = 0;
    long long total_changes_ = 0;
    bool closing_ = false;
    bool timeout_pending_ = false;   // a lock time changed inside a transaction      // the connection ends: its statements go with it
    int busy_ms_ = 10000;
    std::function<bool(int)> between_;
};

}  // namespace db
