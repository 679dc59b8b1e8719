// The raw floor of the idle synchronisation run (bench_sync idle run): the enabled connections
// read in the run's order (server, house, id), again only once s_internet's change count moved
// (bench_room_groups.h), as the run keeps its copy; and the record locks the run holds taken on
// the bytes of the database file as the table layer places them: the allotment heads of each
// connection's house in key order when the house first comes (their numbers read again only
// once s_quota's change count moved, as the run keeps them), then the connection's own row,
// each through its gate (so that a waiter of another process keeps its turn), and all of them
// let go at the end.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_room_groups.h"

namespace bench::sync {

// One enabled connection as the floor read it: its record, id and house (org + firm).
struct connection_row {
    long long recno = 0;
    QByteArray id, house;
};

class idle_floor {
public:
    // `file` holds the allotments and the connections (hqvar).
    explicit idle_floor(const QString& file);

    // One run: `visited(c)` after each connection's locks, `before_release()` while every lock
    // is still held (the answer's probes; none in the timed rounds).
    void run(const std::function<void(const connection_row&)>& visited = {}, const std::function<void()>& before_release = {});

private:
    void take(long long byte);

    raw_db db_;
    table_change connections_change_, heads_change_;
    sqlite3_stmt* connections_;
    sqlite3_stmt* heads_;
    int fd_;   // the description the locks are held on, open for the program's life
    std::vector<connection_row> rows_;
    std::vector<QByteArray> houses_;
    std::map<QByteArray, std::vector<long long>> heads_of_;  // by house, while s_quota's count stands
};

// The records of `table` whose lock someone holds in `file`, as ranges "1-50,61", read through
// a description of its own (the kernel's locks as another process sees them).
QByteArray held_locks(const QString& file, const QByteArray& table);

}  // namespace bench::sync
