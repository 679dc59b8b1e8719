// The store of an installation on one machine: its SQLite files attached under their
// database names to one connection whose main file is `main_file` (it holds the
// super-journal, so that a commit across the files is atomic).
#pragma once

#include <map>
#include <memory>

#include "platform/db/internal/connection.h"
#include "platform/db/internal/record_locks.h"
#include "platform/db/internal/store.h"

namespace db {

class sqlite_store : public store {
public:
    sqlite_store(const installation& inst, const QString& main_file, int busy_timeout_ms = 10000);
    ~sqlite_store() override;

    store_dialect dialect() const override { return store_dialect::sqlite; }
    void open_database(const QString& database) override;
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
    void begin() override;
    void commit() override;
    void rollback() override;
    prepared* prepare(const std::string& sql, const QString& table = {}) override { return conn_->prepare(sql, table); }
    std::unique_ptr<prepared> prepare_once(const std::string& sql, const QString& table = {}) override;
    void forget_naming(const std::string& fragment) override { conn_->forget_naming(fragment); }
    unsigned cache_generation() const override { return conn_->cache_generation(); }
    long long changes() const override { return conn_->changes(); }
    std::pair<long long, long long> counts() const override { return {conn_->statements_run(), conn_->rows_read()}; }
    long long total_changes() const override;
    bool in_transaction() override;
    void set_busy_wait(int timeout_ms, std::function<bool(int)> between) override
    {
        conn_->set_busy_wait(timeout_ms, std::move(between));
    }

    connection& conn() { return *conn_; }
    // No database attached under its own name and no record lock taken through the store:
    // the connection holds only what its session made.
    bool holds_nothing_of_its_own() const { return attached_.isEmpty() && locks_.empty(); }

private:
    void bind_all(statement& st, const std::vector<sql_value>& params);
    const installation& inst_;
    std::unique_ptr<connection> conn_;
    QStringList attached_;
    std::map<QString, std::unique_ptr<record_locks>> locks_;  // by database
    record_locks& locks_of(const QString& database);
};

}  // namespace db
