// Record locks shared by every process of an installation: open-file-description locks
// (F_OFD_SETLK) on bytes of the database file itself, far beyond the bytes SQLite locks.
// Each record has one byte, derived from the table and the record number, and a gate
// byte beside it that a waiter holds while it waits, so that a holder who releases and
// re-takes the record at once lets the waiter in first. The locks live as long as the
// file that holds the data (no lock file that could be removed under them) and the
// system drops them when the holding process ends or dies.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QString>

#include "platform/db/internal/use_kind.h"

namespace db {

class store;

// The record locks of one database as a session takes them: the files' lock bytes
// (record_locks) or the store's own (advisory locks on the server, store_locks).
class lock_holder {
public:
    virtual ~lock_holder() = default;
    // Waits in turn until granted or `timeout_ms` passed; `between(waited_ms)` is called
    // between tries, and false from it gives up. True at once when held already.
    virtual bool lock(const QString& table, long long recno, int timeout_ms, const std::function<bool(int)>& between = {}) = 0;
    virtual void unlock(const QString& table, long long recno) = 0;
    // Several records of one table at once (those not held are passed over).
    virtual void unlock(const QString& table, const std::vector<long long>& recnos)
    {
        for (long long r : recnos)
            unlock(table, r);
    }
    virtual bool holds(const QString& table, long long recno) const = 0;

    // Whole tables, never waiting (true when granted). A use is shared by every holder that
    // has the table open, or exclusive: granted only while no other holder of this process
    // or another uses the table, and it keeps every other use out until it ends; or alone:
    // the same against other processes only (this program's holders go on). A table
    // lock is granted while no other holder locks the table or a record of it, and keeps
    // their record locks out until it is unlocked. Each use and lock ends once per grant;
    // all go with the holder (or its process, or its connection).
    virtual bool use_table(const QString& table, use_kind k) = 0;
    virtual void end_use(const QString& table, use_kind k) = 0;
    virtual bool lock_table(const QString& table) = 0;
    virtual void unlock_table(const QString& table) = 0;
};

// The record locks of `database` in a store (store::lock_record), held by its connection.
class store_locks final : public lock_holder {
public:
    store_locks(store& st, QString database) : st_(st), database_(std::move(database)) {}
    ~store_locks() override;
    bool lock(const QString& table, long long recno, int timeout_ms, const std::function<bool(int)>& between = {}) override;
    void unlock(const QString& table, long long recno) override;
    using lock_holder::unlock;
    bool holds(const QString& table, long long recno) const override;
    bool use_table(const QString& table, use_kind k) override;
    void end_use(const QString& table, use_kind k) override;
    bool lock_table(const QString& table) override;
    void unlock_table(const QString& table) override;

private:
    store& st_;
    QString database_;
    std::vector<std::pair<QString, long long>> held_;
};

class record_locks final : public lock_holder {
public:
    // Locks of one object exclude those of every other object, in this process or
    // another. A file that is not there is created as a lock file of its own.
    explicit record_locks(const QString& database_file);
    ~record_locks() override;                         // releases every lock of this object
    record_locks(const record_locks&) = delete;
    record_locks& operator=(const record_locks&) = delete;

    // One attempt; true when granted (or already held by this object). Fails while a
    // waiter is queued for the record.
    bool try_lock(const QString& table, long long recno);
    // Waits in turn until granted or `timeout_ms` passed; `between(waited_ms)` is called
    // between tries, and false from it gives up.
    bool lock(const QString& table, long long recno, int timeout_ms, const std::function<bool(int)>& between = {}) override;
    void unlock(const QString& table, long long recno) override;
    // Neighbouring records' bytes go in one call to the kernel.
    void unlock(const QString& table, const std::vector<long long>& recnos) override;
    void unlock_all();
    bool holds(const QString& table, long long recno) const override;
    bool use_table(const QString& table, use_kind k) override;
    void end_use(const QString& table, use_kind k) override;
    bool lock_table(const QString& table) override;
    void unlock_table(const QString& table) override;
    const QString& file() const { return file_; }

    // Byte offset of a record's lock in the file (the records of a table side by side),
    // and of its gate, in a range of its own.
    static long long offset(const QString& table, long long recno);
    static long long gate(long long offset);
    // The key of a table's use (a byte of its own beside the records' bytes) and of its
    // table lock, by the same name as `offset` takes.
    static long long use_key(const QString& table);
    static long long table_lock_key(const QString& table) { return use_key(table) | 1; }
    // The retry of `lock`: `attempt` until it succeeds or `timeout_ms` since `t` started
    // passed, pauses growing to 50 ms, `between(waited_ms)` between tries.
    static bool retry(const QElapsedTimer& t, int timeout_ms, const std::function<bool(int)>& between,
                      const std::function<bool()>& attempt);

    // Every process that locks or asks here becomes a user of the file until it ends (a
    // shared lock on a byte of its own). True once per process and file when no other
    // process used the file as this one began to: the first program of an installation.
    static bool first_user(const QString& database_file);
    // True while another object of this process or another process uses the file.
    static bool used_elsewhere(const QString& database_file);
    // True while another process uses the file (this process's own users aside).
    static bool used_by_another_process(const QString& database_file);

private:
    QString file_;
    struct held;
    held* held_;
};

}  // namespace db
