// The raw floor of the structure update (bench_admin structure): the day rows' table made
// again in the new layout (a field added at the end, one widened) by a copy-table migration
// through the sqlite3 C API: a new table filled from the old one, the old dropped, the new
// renamed, the new layout's indexes and triggers made, in one transaction.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::admin {

// The definitions of `table`'s indexes and triggers in `file`: those of the new layout, learnt
// from the file the code left (its covering indexes hold the added field too).
std::vector<std::string> table_objects(const QString& file, const QByteArray& table);

// `table` of `file` with `added` (text of `added_width`) at the end and `widened` made
// `width` characters wide, its indexes and triggers made as `objects` define them.
void migrate(const QString& file, const QByteArray& table, const QByteArray& added, int added_width, const QByteArray& widened,
             int width, const std::vector<std::string>& objects);

// What a migration leaves of `table` in `file`: its columns with their types and defaults, its
// rows (every column but the record number), its indexes' definitions and the file's
// integrity check, for the two sides' answers.
answer migrated(const QString& file, const QByteArray& table);

}  // namespace bench::admin
