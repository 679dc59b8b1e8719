// The raw floors of the log's export and trim (bench_audit (e)) on the log file:
//   export  the same walk to the settled end as the export's, the rows of one version copied
//           inside SQLite into a new file holding the log's three tables, their indexes built
//           after the rows (a set is read as a log, so it must have them), in the layer's
//           file settings;
//   trim    one UPDATE marking the rows before a key deleted.
#pragma once

#include <QByteArray>
#include <QString>

#include "log_files_floor.h"

namespace bench::audit {

// The rows past `from` up to the settled end of one version copied from `hqfix` into `set`
// (a new file); `log_cols` and `memo_cols` the columns copied. Returns the last key copied.
long long export_floor(const QString& hqfix, const QString& set, long long from, const QByteArray& log_cols, const QByteArray& memo_cols);

// The log rows of `hqfix` before key `cut_key` marked deleted, in one transaction.
void trim_floor(const QString& hqfix, long long cut_key);

}  // namespace bench::audit
