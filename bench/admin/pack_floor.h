// The raw floor of the packing reindex (bench_admin pack): the rows marked deleted removed,
// every index built again and the file rewritten without its free pages, through the sqlite3
// C API: DELETE and REINDEX in one write transaction on the file's own connection, then VACUUM.
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::admin {

void pack(const QString& file);

// What a pack leaves of `table` in `file`: its rows (every column but the record number) and
// the file's integrity check, for the two sides' answers.
answer packed(const QString& file, const QByteArray& table);

}  // namespace bench::admin
