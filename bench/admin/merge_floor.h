// The raw floor of the package merge of texts (bench_admin merge): each package row updated by
// its key in the live texts, else inserted with the next record number, through the sqlite3
// C API, the live file's writes committed a group of rows at a time, as the merge commits its
// groups (an error keeps the groups before it, other desks see the rows a group at a time).
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::admin {

// Every live row of `table` in `package` upserted into `live` by the key fields `keys`
// (those of the table's key), its stored cells as they are; a commit after every `group`
// rows written. Returns the rows written.
long long upsert(const QString& live, const QString& package, const QByteArray& table, const std::vector<QByteArray>& keys, int group);

// What a merge leaves of `table` in `file`: its live rows, the record number and the row key
// left out (each side numbers its own new rows).
answer merged(const QString& file, const QByteArray& table);

}  // namespace bench::admin
