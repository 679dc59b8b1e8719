#include "platform/db/internal/record_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

#include <QElapsedTimer>
#include <QFile>

#include "platform/db/error.h"

namespace db {

struct record_locks::held {
    std::set<std::pair<QString, long long>> keys;
};

record_locks::record_locks(const QString& lock_file) : file_(lock_file), held_(new held)
{
    fd_ = ::open(QFile::encodeName(lock_file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
    if (fd_ < 0) {
        delete held_;
        throw error(errc::io, {}, {}, QStringLiteral("cannot open the lock file %1: %2")
                                          .arg(lock_file, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

record_locks::~record_locks()
{
    if (fd_ >= 0)
        ::close(fd_);  // closing the description drops all its locks
    delete held_;
}

long long record_locks::offset(const QString& table, long long recno)
{
    // 31 bits of the table name's hash above 32 bits of the record number: stays below
    // the largest file offset. Two names with the same hash only make locks wait longer.
    uint32_t h = 2166136261u;
    for (QChar c : table.toLower()) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return (static_cast<long long>(h & 0x7fffffffu) << 32) | static_cast<long long>(uint32_t(recno));
}

namespace {
int set_lock(int fd, short type, long long off)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}
}  // namespace

bool record_locks::try_lock(const QString& table, long long recno)
{
    auto key = std::make_pair(table.toLower(), recno);
    if (held_->keys.count(key))
        return true;
    if (set_lock(fd_, F_WRLCK, offset(table, recno)) == 0) {
        held_->keys.insert(key);
        return true;
    }
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw error(errc::io, table, QString::number(recno),
                QStringLiteral("record lock failed: ") + QString::fromLocal8Bit(std::strerror(errno)));
}

bool record_locks::lock(const QString& table, long long recno, int timeout_ms, const std::function<bool(int)>& between)
{
    QElapsedTimer t;
    t.start();
    int pause = 5;
    for (;;) {
        if (try_lock(table, recno))
            return true;
        if (t.elapsed() >= timeout_ms)
            return false;
        if (between && !between(int(t.elapsed())))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(pause, timeout_ms - t.elapsed() + 1)));
        pause = std::min(pause * 2, 100);
    }
}

void record_locks::unlock(const QString& table, long long recno)
{
    auto key = std::make_pair(table.toLower(), recno);
    if (!held_->keys.erase(key))
        return;
    set_lock(fd_, F_UNLCK, offset(table, recno));
}

void record_locks::unlock_all()
{
    for (const auto& k : held_->keys)
        set_lock(fd_, F_UNLCK, offset(k.first, k.second));
    held_->keys.clear();
}

bool record_locks::holds(const QString& table, long long recno) const
{
    return held_->keys.count(std::make_pair(table.toLower(), recno)) != 0;
}

}  // namespace db
