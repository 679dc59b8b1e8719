/*
 * Replays check-outs as bare SQL on one connection. The constructor prepares one read per table;
 * run() takes the stays in ident order, does a stay's reads before its writes, and gets each
 * write's statement from update_of(). Updates are prepared at first use and kept for later stays.
 */
#include "checkout_floor.h"

namespace bench::checkout {

raw_checkout::raw_checkout(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const std::vector<QByteArray>& tables)
    : w_(hqvar), org_(org), firm_(firm)
{
    for (const QByteArray& t : tables)
        reads_.push_back(w_.prepare("SELECT * FROM " + t + " WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3"));
}

sqlite3_stmt* raw_checkout::update_of(const row_write& w)
{
    // Column order is part of the key, since parameter numbers follow it: "a,b" and "b,a" get
    // separate statements.
    const QByteArray key = w.table + ':' + w.columns.join(u',').toUtf8();
    // A new key starts as null; st refers to the map's own slot, so assigning it below fills the
    // cache.
    sqlite3_stmt*& st = updates_[key];
    if (!st) {
        QByteArray sql = "UPDATE " + w.table + " SET ";
        for (int k = 0; k < w.columns.size(); ++k)
            sql += (k ? ", " : "") + w.columns[k].toUtf8() + " = ?" + QByteArray::number(k + 1);
        // Columns a and b give "SET a = ?1, b = ?2 WHERE rowid = ?3"; run() binds the rowid after
        // the last value, so values and columns must match in number.
        sql += " WHERE rowid = ?" + QByteArray::number(w.columns.size() + 1);
        st = w_.prepare(sql);
    }
    return st;
}

long long raw_checkout::run(const std::map<QByteArray, std::vector<row_write>>& stays)
{
    // Runs on across all stays; the updates add nothing to it.
    long long rows = 0;
    for (const auto& stay : stays) {
        const auto& ident = stay.first;
        const auto& writes = stay.second;
        w_.in_write_transaction([&] {
            long long seen = 0;
            for (sqlite3_stmt* st : reads_) {
                bind_all(st, org_, firm_, ident);
                seen += raw_connection::read_all(st, rows);
                sqlite3_reset(st);
            }
            for (const row_write& w : writes) {
                sqlite3_stmt* st = update_of(w);
                for (size_t c = 0; c < w.values.size(); ++c)
                    written_rows::bind(st, int(c + 1), w.values[c]);
                sqlite3_bind_int64(st, int(w.values.size() + 1), w.rowid);
                bench::run(st);
            }
            return seen >= 0;
        });
    }
    return rows;
}

}  // namespace bench::checkout
