/*
 * Reads the connections and allotment heads through prepared statements and locks their bytes on a
 * separate descriptor of the same file. Rows and head numbers outlive a call and are read anew
 * when their table's change counter has moved; the locks do not, so each call takes them again and
 * drops them at its end. The probe asks the kernel through yet another descriptor, because a
 * description never conflicts with its own locks.
 */
#include "idle_run_floor.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace bench::sync {

namespace {

// A table's place among the layer's record locks, and the span of its records' bytes.
constexpr long long record_span = 1LL << 32;
// The byte of record 0, so record n lies at this start plus n.
long long table_start(const QByteArray& table) { return record_lock_byte(table, 0); }

// A description of `file` opened once and never closed: closing a descriptor of the file would
// drop SQLite's own locks on it.
int description_of(const QString& file)
{
    const int fd = ::open(file.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        qFatal("floor: no lock descriptor of %s", qPrintable(file));
    return fd;
}

const long long quota_start = table_start("s_quota");
const long long internet_start = table_start("s_internet");

}  // namespace

idle_floor::idle_floor(const QString& file)
    : db_(file),
      connections_change_(db_.handle(), "s_internet"),
      heads_change_(db_.handle(), "s_quota"),
      // the `_del` of the layer's indexes named, so that each read is a range of one
      connections_(db_.prepare("SELECT _recno, id, org || firm FROM s_internet WHERE _del = 0 AND is_enabled = 1 "
                               "ORDER BY in_server, in_house, id")),
      heads_(db_.prepare("SELECT _recno FROM s_quota WHERE _del = 0 AND org = ?1 AND firm = ?2 ORDER BY ident, _recno")),
      fd_(description_of(file))
{
}

void idle_floor::take(long long byte)
{
    // the gate first, then the record, then the gate let go: the layer's turns
    if (!take_record_lock(fd_, byte))
        qFatal("floor: record lock refused");
}

void idle_floor::run(const std::function<void(const connection_row&)>& visited, const std::function<void()>& before_release)
{
    db_.in_read_transaction([&] {
        if (connections_change_.moved()) {
            rows_.clear();
            each_row(connections_, [&](sqlite3_stmt* st) { rows_.push_back({integer(st, 0), bytes(st, 1), bytes(st, 2)}); });
        }
        if (heads_change_.moved())
            heads_of_.clear();
        // Cleared on each call even when the head numbers are kept: the last call let its locks
        // go, so each house has to be locked afresh.
        houses_.clear();
        for (const connection_row& c : rows_) {
            if (std::find(houses_.begin(), houses_.end(), c.house) == houses_.end()) {
                houses_.push_back(c.house);
                auto kept = heads_of_.find(c.house);
                // House 001002 is split into org 001 and firm 002, so org has to be three
                // characters wide. A house without heads keeps an empty list and is not queried
                // again until the counter moves.
                if (kept == heads_of_.end()) {
                    kept = heads_of_.emplace(c.house, std::vector<long long>{}).first;
                    each_row(bind_all(heads_, c.house.left(3), c.house.mid(3)),
                             [&](sqlite3_stmt* st) { kept->second.push_back(integer(st, 0)); });
                }
                for (const long long recno : kept->second)
                    take(quota_start + recno);
            }
            take(internet_start + c.recno);
            if (visited)
                visited(c);
        }
    });
    if (before_release)
        before_release();
    byte_lock(fd_, F_UNLCK, quota_start, record_span);
    byte_lock(fd_, F_UNLCK, internet_start, record_span);
}

QByteArray held_locks(const QString& file, const QByteArray& table)
{
    static std::map<QString, int> probes;
    int& fd = probes[file];
    // A file not seen before gets 0 from the map, which here means not opened yet.
    if (fd == 0)
        fd = description_of(file);
    const long long start = table_start(table), end = start + record_span;
    QByteArray out;
    for (long long from = start; from < end;) {
        struct flock fl;
        // The zeroed struct gives the l_pid of 0 that the F_OFD commands demand.
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = from;
        fl.l_len = end - from;
        if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
            qFatal("floor: cannot read the locks of %s", qPrintable(file));
        if (fl.l_type == F_UNLCK)
            break;
        // With a start of 1000, a lock of 50 bytes at 1001 gives 1-50, and a single byte at 1061
        // gives 61.
        const long long first = fl.l_start - start, last = fl.l_start + fl.l_len - 1 - start;
        out += (out.isEmpty() ? "" : ",") + QByteArray::number(first) + (last > first ? "-" + QByteArray::number(last) : QByteArray());
        from = fl.l_start + fl.l_len;
    }
    return out;
}

}  // namespace bench::sync
