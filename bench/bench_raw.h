// The floor's connection of a benchmark: a database file opened read-only through the
// sqlite3 C API, its statements prepared once and finalized with it (raw_writer: one the
// floor writes).
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <vector>

#include <QByteArray>

#include <QString>
#include <QtGlobal>

namespace bench {

class raw_db {
public:
    explicit raw_db(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db_));
    }
    ~raw_db()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    raw_db(const raw_db&) = delete;
    raw_db& operator=(const raw_db&) = delete;

    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sqlite3_errmsg(db_), sql);
        statements_.push_back(st);
        return st;
    }
    sqlite3* handle() const { return db_; }

    // Runs `work` inside one read transaction (one shared lock and one journal check for all
    // its statements, as the code's reads under one transaction have); every statement the
    // work stepped is reset before the transaction ends.
    template <class F>
    void in_read_transaction(F&& work)
    {
        exec("BEGIN");
        work();
        for (sqlite3_stmt* st : statements_)
            sqlite3_reset(st);
        exec("COMMIT");
    }

    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("floor: %s: %s", sql, err);
    }

    // Steps `st` (bound and reset by the caller) to its end, looking at every column of
    // every row as a reader would; returns a sum of them and counts the rows in `rows`.
    static long long read_all(sqlite3_stmt* st, long long& rows)
    {
        long long sum = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < cols; ++c)
                sum += sqlite3_column_type(st, c) == SQLITE_INTEGER ? sqlite3_column_int64(st, c) & 1
                                                                     : sqlite3_column_bytes(st, c);
        }
        return sum;
    }

    // The planner's plan of `sql`, one line a step, to standard output.
    void print_plan(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, (QByteArray("EXPLAIN QUERY PLAN ") + sql).constData(), -1, &st, nullptr) != SQLITE_OK)
            return;
        std::printf("  plan of %s\n", sql);
        while (sqlite3_step(st) == SQLITE_ROW)
            std::printf("    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The floor's connection to a file it writes: opened read-write, waiting up to ten seconds
// for a lock, its statements prepared once and finalized with it.
class raw_writer {
public:
    explicit raw_writer(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db_));
        sqlite3_busy_timeout(db_, 10000);
    }
    ~raw_writer()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    raw_writer(const raw_writer&) = delete;
    raw_writer& operator=(const raw_writer&) = delete;

    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("floor: %s: %s", sql, err);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sqlite3_errmsg(db_), sql);
        statements_.push_back(st);
        return st;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

}  // namespace bench
