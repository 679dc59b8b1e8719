/*
 * Copies one settled stretch of the change log into a separate database file, and marks old log
 * rows as deleted. The copy runs as one transaction on a connection that has the target attached
 * as x: the upper key is found first, then the tables are made from the log's own schema, filled
 * and indexed. The returned key is the top of the copied range and from is excluded from it, so
 * the result can serve as the next from.
 */
#include "export_floor.h"

#include <vector>

namespace bench::audit {

namespace {

// The settled end: from the top down, the first key followed by the next after a quiet spell
// of more than the gap (5 seconds); then one version: up to the first row of another.
long long settled_end(raw_writer& w, long long from)
{
    sqlite3_stmt* walk = w.prepare("SELECT ilog_key, tupd_when FROM nelv_log INDEXED BY nelv_log__ilog_key2 WHERE _del = 0 "
                                   "AND ilog_key > ? ORDER BY ilog_key DESC");
    sqlite3_bind_int64(walk, 1, from);
    long long boundary = 0, later = -1, later_when = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        const long long k = sqlite3_column_int64(walk, 0), when = sqlite3_column_int64(walk, 1);
        // Only neighbouring keys are compared, so a hole in the numbering does not count as a
        // quiet spell. With keys 12, 11, 10 written at 100, 98, 90, the 8 seconds between 11 and
        // 10 make 10 the boundary. Without such a gap it stays 0.
        if (later == k + 1 && later_when - when > 5) {
            boundary = k;
            break;
        }
        later = k;
        later_when = when;
    }
    sqlite3_reset(walk);
    sqlite3_stmt* other = w.prepare("SELECT MIN(ilog_key) FROM nelv_log INDEXED BY nelv_log__ilog_key2 WHERE _del = 0 AND ilog_key > ?1 "
                                    "AND ilog_key <= ?2 AND cusermsg2 <> (SELECT cusermsg2 FROM nelv_log INDEXED BY nelv_log__ilog_key2 "
                                    "WHERE _del = 0 AND ilog_key > ?1 ORDER BY ilog_key LIMIT 1)");
    sqlite3_bind_int64(other, 1, from);
    sqlite3_bind_int64(other, 2, boundary);
    sqlite3_step(other);
    // MIN gives one row even when nothing matches, with NULL in it, hence the type test. With
    // boundary 10 and another version starting at key 7, the result is 6.
    const long long upto = sqlite3_column_type(other, 0) == SQLITE_NULL ? boundary : sqlite3_column_int64(other, 0) - 1;
    sqlite3_reset(other);
    return upto;
}

}  // namespace

long long export_floor(const QString& hqfix, const QString& set, long long from, const QByteArray& log_cols, const QByteArray& memo_cols)
{
    QFile(set).open(QIODevice::WriteOnly | QIODevice::Append);  // the writer opens files that exist
    raw_writer w(hqfix);
    w.attach("x", set);
    w.exec_kept("BEGIN");
    const long long upto = settled_end(w, from);
    std::vector<QByteArray> indexes;
    // Descending order puts table before index. Rows without sql are the indexes SQLite makes
    // itself for a constraint, so they need no statement here.
    sqlite3_stmt* ddl = w.prepare("SELECT type, sql FROM main.sqlite_master WHERE tbl_name IN ('nelv_log', 'nelv_log_m', 'nelv_log_k') "
                                  "AND sql IS NOT NULL ORDER BY type DESC");
    while (sqlite3_step(ddl) == SQLITE_ROW) {
        const QByteArray sql(reinterpret_cast<const char*>(sqlite3_column_text(ddl, 1)));
        const QByteArray in = QByteArray(sql).replace("CREATE TABLE ", "CREATE TABLE x.").replace("CREATE INDEX ", "CREATE INDEX x.")
                                  .replace("CREATE UNIQUE INDEX ", "CREATE UNIQUE INDEX x.");
        if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(ddl, 0)), "table") == 0)
            w.exec(in.constData());
        else
            indexes.push_back(in);
    }
    sqlite3_reset(ddl);
    const QByteArray range = " WHERE _del = 0 AND ilog_key > " + QByteArray::number(from) + " AND ilog_key <= " + QByteArray::number(upto)
                             + " ORDER BY ilog_key";
    w.exec(("INSERT INTO x.nelv_log (" + log_cols + ") SELECT " + log_cols + " FROM nelv_log" + range).constData());
    w.exec(("INSERT INTO x.nelv_log_m (" + memo_cols + ") SELECT " + memo_cols + " FROM nelv_log_m" + range).constData());
    for (const QByteArray& i : indexes)
        w.exec(i.constData());
    w.exec_kept("COMMIT");
    return upto;
}

void trim_floor(const QString& hqfix, long long cut_key)
{
    raw_writer w(hqfix);
    // The row at cut_key itself stays. Rows already marked are passed over, so their _ver is not
    // raised again.
    const QByteArray sql = "UPDATE nelv_log SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND ilog_key < " + QByteArray::number(cut_key);
    w.exec_kept("BEGIN");
    w.exec(sql.constData());
    w.exec_kept("COMMIT");
}

}  // namespace bench::audit
