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
    sqlite_store(const installation& inst, const QString& main_file);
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
    void begin() override;
    void commit() override;
    void rollback() override;

    connection& conn() { return *conn_; }

private:
    void bind_all(statement& st, const std::vector<sql_value>& params);
    const installation& inst_;
    std::unique_ptr<connection> conn_;
    QStringList attached_;
    std::map<QString, std::unique_ptr<record_locks>> locks_;  // by database
};

}  // namespace db
