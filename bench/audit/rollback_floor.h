// The raw floor of the roll back of 10,000 logged updates (bench_audit (f)) on copies of hqfix
// and hqvar: the log rows read newest first, each line's old value put back by a keyed UPDATE
// of the room through the table's unique index, in one transaction of hqvar; then the run's
// record in the other log (a number drawn in its key row, one row of what was run and on what
// rows) in a transaction of hqfix, as the product commits the two: each file synced alone.
#pragma once

#include <QByteArray>
#include <QString>

#include "log_files_floor.h"

namespace bench::audit {

class rollback_floor {
public:
    rollback_floor(const QString& folder, const QString& hqfix, const QString& hqvar);

    // The record's constant columns (folders, table, key type, messages, who, time) as the code
    // stored them in the newest row of the other log of `hqfix`: the floor writes the same.
    void learn_record(const QString& hqfix);
    // Every change logged since `since` (seconds) taken back, and the run recorded: its
    // arguments `head` ("log NELV_LOG, from ..."), then the rows selected and replayed.
    void back(long long since, const QByteArray& head);
    // Every room's description set to `value` again (between the rounds, untimed).
    void forward(const QByteArray& value);
    sqlite3* handle() const { return raw_.handle(); }

private:
    struct constants {
        QByteArray cols[11];  // drives, paths, names, table, tag, key type, two messages, who
        long long when = 0;
    };
    floor_files raw_;
    sqlite3_stmt *log_, *upd_, *again_, *draw_, *drawn_, *first_, *record_;
    constants c_;
};

}  // namespace bench::audit
