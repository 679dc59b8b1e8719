// What the audit trail's write floors share (bench_audit (a), (b), (e), (f)): copies of the
// installation's files opened as the layer opens them, and a digest of rows by which a floor's
// answer is compared with the code's.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include "bench_raw.h"

namespace bench::audit {

// The floor's copies of the installation's files: an empty scratch file as the main database
// (the super-journal of a commit across files lies beside it) with the copies attached under
// the files' names, each in the layer's journal mode, sync and page cache. Transactions are
// deferred: a file is locked only when it is read or written.
class floor_files : public raw_connection {
public:
    floor_files(const QString& folder, const std::vector<std::pair<QByteArray, QString>>& files)
        : raw_connection(scratch(folder), true)
    {
        exec("PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF");
        for (const auto& [name, source] : files) {
            const QString copy = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".db"));
            QFile::remove(copy);
            if (!QFile::copy(source, copy))
                qFatal("floor: cannot copy %s", qPrintable(source));
            attach(name, copy);
        }
    }

private:
    // The scratch main file in `folder`, made anew (empty: a database without tables).
    static QString scratch(const QString& folder)
    {
        QDir().mkpath(folder);
        const QString main = QDir(folder).filePath(QStringLiteral("scratch.db"));
        QFile::remove(main);
        QFile(main).open(QIODevice::WriteOnly);
        return main;
    }
};

// A digest of the rows `sql` gives on `db` (every column as text): equal digests, the same rows.
inline QByteArray digest(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        qFatal("digest: %s: %s", sqlite3_errmsg(db), sql);
    QCryptographicHash h(QCryptographicHash::Sha1);
    long long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* v = sqlite3_column_text(st, c);
            h.addData(QByteArrayView(v ? reinterpret_cast<const char*>(v) : "<null>"));
            h.addData(QByteArrayView("|"));
        }
    }
    sqlite3_finalize(st);
    return QByteArray::number(rows) + ' ' + h.result().toHex();
}

inline QByteArray digest_of_file(const QString& file, const char* sql)
{
    raw_db r(file);
    return digest(r.handle(), sql);
}

// The columns of a log table but the record number and the time of the writing.
inline QByteArray log_columns(const QString& file, const char* table)
{
    raw_db r(file);
    sqlite3_stmt* st = r.prepare(QByteArray("PRAGMA table_info(").append(table).append(")"));
    QByteArray cols;
    each_row(st, [&](sqlite3_stmt* row) {
        const QByteArray c = bytes(row, 1);
        if (c != "_recno" && c != "tupd_when")
            cols += (cols.isEmpty() ? "" : ", ") + c;
    });
    return cols;
}

}  // namespace bench::audit
