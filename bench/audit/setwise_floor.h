// The raw floor of 10,000 logged one-field updates (bench_audit (b)) on copies of hqfix and
// hqvar: the old descriptions and keys read, one set-wise UPDATE, the log's numbers drawn in
// its key row and a log row inserted per room into the log table with its indexes, in one
// transaction over both files.
#pragma once

#include <QByteArray>
#include <QString>

#include "log_files_floor.h"

namespace bench::audit {

class setwise_floor {
public:
    // Copies of `hqfix` and `hqvar` in `folder`.
    setwise_floor(const QString& folder, const QString& hqfix, const QString& hqvar);

    // The log's constant columns of a commit (folders, tag, user, version, time) as the code
    // stored them in the newest row of `hqfix`: the floor writes the same.
    void learn_constants(const QString& hqfix);
    // Every room's description set to "round N" (padded to the field's 40).
    void update(int round);
    sqlite3* handle() const { return raw_.handle(); }

private:
    struct constants {
        QByteArray cols[11];  // drives, paths, names, tag, key type, two messages, who
        long long when = 0;
    };
    void bind_log(long long key, const std::string& rkey, const std::string& act);

    floor_files raw_;
    sqlite3_stmt *read_, *upd_, *draw_, *drawn_, *ins_;
    constants c_;
};

}  // namespace bench::audit
