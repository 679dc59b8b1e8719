// Record locks shared by every process of an installation: open-file-description
// locks (F_OFD_SETLK) on byte ranges of one lock file beside the databases. Each lock
// is one byte whose offset is derived from the table and the record number, so locks
// of one session are independent of those of another session of the same process,
// and the system drops them when the holding process ends or dies.
#pragma once

#include <functional>

#include <QString>

namespace db {

class record_locks {
public:
    explicit record_locks(const QString& lock_file);  // opens (creates) the file
    ~record_locks();                                  // releases every lock of this object
    record_locks(const record_locks&) = delete;
    record_locks& operator=(const record_locks&) = delete;

    // One attempt; true when granted (or already held by this object).
    bool try_lock(const QString& table, long long recno);
    // Retries until granted or `timeout_ms` passed; `between(waited_ms)` is called between
    // tries, and false from it gives up.
    bool lock(const QString& table, long long recno, int timeout_ms, const std::function<bool(int)>& between = {});
    void unlock(const QString& table, long long recno);
    void unlock_all();
    bool holds(const QString& table, long long recno) const;
    const QString& file() const { return file_; }

    // Byte offset of a record's lock in the file.
    static long long offset(const QString& table, long long recno);

private:
    QString file_;
    int fd_ = -1;
    struct held;
    held* held_;
};

}  // namespace db
