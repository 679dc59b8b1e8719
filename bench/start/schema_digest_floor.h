// The digest of a database's schema text (its sqlite_master rows, hashed in order): what
// bench_start writes for each data file and bench_start_fair compares a file's schema with.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QCryptographicHash>

namespace bench {

// `schema`: "main" or an attached database's name. Empty when the schema cannot be read.
inline QByteArray schema_digest(sqlite3* db, const char* schema)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("SELECT type, name, sql FROM ") + schema + ".sqlite_master ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return {};
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < 3; ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            h.addData(QByteArrayView(t ? t : "", t ? sqlite3_column_bytes(st, i) : 0));
            h.addData(QByteArrayView("\n", 1));
        }
    sqlite3_finalize(st);
    return h.result().toHex();
}

}  // namespace bench
