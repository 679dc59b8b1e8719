#include "pack_floor.h"

namespace bench::admin {

void pack(const QString& file)
{
    raw_writer w(file);
    // the rows removed and the indexes built again in one write transaction, then the file
    // rewritten (VACUUM runs outside a transaction)
    w.in_write_transaction([&] { w.exec("DELETE FROM s_reser_d WHERE _del <> 0; REINDEX"); });
    w.exec("VACUUM");
}

answer packed(const QString& file, const QByteArray& table)
{
    raw_db db(file);
    answer a = table_rows(db, table);
    each_row(db.prepare("PRAGMA integrity_check"), [&](sqlite3_stmt* st) { a.line("integrity: " + bytes(st, 0)); });
    long long deleted = 0;
    each_row(db.prepare("SELECT count(*) FROM " + table + " WHERE _del <> 0"), [&](sqlite3_stmt* st) { deleted = integer(st, 0); });
    a.row("rows marked deleted", deleted);
    return a;
}

}  // namespace bench::admin
