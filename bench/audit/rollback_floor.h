// The raw floor of the roll back of 10,000 logged updates (bench_audit (f)) on copies of hqfix
// and hqvar: the log rows read newest first, each line's old value put back by a keyed UPDATE
// of the room through the table's unique index, in one transaction of the file written.
#pragma once

#include <QByteArray>
#include <QString>

#include "log_files_floor.h"

namespace bench::audit {

class rollback_floor {
public:
    rollback_floor(const QString& folder, const QString& hqfix, const QString& hqvar);

    // Every change logged since `since` (seconds) taken back.
    void back(long long since);
    // Every room's description set to `value` again (between the rounds, untimed).
    void forward(const QByteArray& value);
    sqlite3* handle() const { return raw_.handle(); }

private:
    floor_files raw_;
    sqlite3_stmt *log_, *upd_, *again_;
};

}  // namespace bench::audit
