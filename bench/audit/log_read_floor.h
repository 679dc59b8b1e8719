// The raw floors of the audit trail's reads (bench_audit (c) and (d)) on the log file, each under
// one read transaction:
//   search    the viewer's search of a span of time: a range read of the log rows written in
//             it (insertions, updates, deletions) in key order, the columns the viewer lists
//             and every row's texts taken;
//   history   one record's history: the indexed look-up of its rows by table and key, the new
//             value of each of their change lines (of the field named) taken.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::audit {

class log_read_floor {
public:
    explicit log_read_floor(const QString& hqfix);

    // The rows written from `from` to `to` (seconds), as an answer: key|type|table|record key|who|actions.
    const answer& search(long long from, long long to);
    // The history of record `key` of `table` (its field `field` alone, upper case, when given):
    // rows|n, then a line per change line: its log row's key|the new value (cut to 100, trimmed).
    const answer& history(const QByteArray& table, const QByteArray& key, const QByteArray& field = {});

private:
    raw_db db_;
    sqlite3_stmt *span_, *record_;
    answer found_;
};

}  // namespace bench::audit
