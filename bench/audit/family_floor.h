// The raw floor of a logged family save (bench_audit (a) against raw): rows of the width of the
// logged tables and the log's three tables in a file of their own, with no indexes; a family's
// rows, a log row each (every field's change line built from its text, the log's key drawn
// from its key row) and its two memo rows inserted by prepared statements in one transaction.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::audit {

class family_floor {
public:
    // `file` made empty first; `fields`: the width of a row.
    family_floor(const QString& file, int fields);

    // One family: its rows' values and record keys, and its two memos' texts.
    void save(const std::vector<std::vector<QByteArray>>& rows, const QByteArray& rkey, long long family,
              const std::vector<QByteArray>& memos);

private:
    long long key();
    void insert(const std::vector<QByteArray>& values, const QByteArray& rkey);

    raw_writer w_;
    int fields_;
    sqlite3_stmt *row_, *log_, *memo_, *key_up_, *key_get_;
};

}  // namespace bench::audit
