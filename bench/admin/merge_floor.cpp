/*
 * Brings the undeleted rows of a package table into the live table of the same name, with the
 * package attached as pkg so that one connection reads and writes. The package's own column list
 * fixes the parameter numbers that the select, update and insert share, which lets a row's cells
 * pass straight from one statement to the others. A second function reads the outcome back for
 * comparison.
 */
#include "merge_floor.h"

#include <string>
#include <vector>

namespace bench::admin {

long long upsert(const QString& live, const QString& package, const QByteArray& table, const std::vector<QByteArray>& keys, int group)
{
    raw_writer w(live);
    w.attach("pkg", package);
    std::vector<QByteArray> cols;
    each_row(w.prepare("PRAGMA pkg.table_info(" + table + ")"), [&](sqlite3_stmt* st) {
        const QByteArray n = bytes(st, 1);
        if (n != "_recno" && n != "_del" && n != "_ver" && n != "pkey")
            cols.push_back(n);
    });
    // For columns a and b, list is "a", "b", marks is ?1, ?2 and set is "a" = ?1, "b" = ?2, so
    // column i has parameter i + 1 in both writes and in the key condition.
    QByteArray list, marks, set;
    for (size_t i = 0; i < cols.size(); ++i) {
        list += (i ? ", \"" : "\"") + cols[i] + '"';
        marks += (i ? ", ?" : "?") + QByteArray::number(qsizetype(i + 1));
        set += (i ? ", \"" : "\"") + cols[i] + "\" = ?" + QByteArray::number(qsizetype(i + 1));
    }
    // One parameter after the columns, used twice in the insert: a new row gets the same number as
    // _recno and as pkey.
    const QByteArray next = "?" + QByteArray::number(qsizetype(cols.size() + 1));
    sqlite3_stmt* sel = w.prepare("SELECT " + list + " FROM pkg." + table + " WHERE _del = 0");
    QByteArray where = "_del = 0";
    for (const QByteArray& key : keys)
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i] == key)
                where += " AND \"" + key + "\" = ?" + QByteArray::number(qsizetype(i + 1));
    sqlite3_stmt* upd = w.prepare("UPDATE main." + table + " SET " + set + ", _ver = _ver + 1 WHERE " + where);
    sqlite3_stmt* ins = w.prepare("INSERT INTO main." + table + " (_recno, _del, _ver, pkey, " + list + ") VALUES (" + next + ", 0, 1, " + next
                                  + ", " + marks + ")");
    sqlite3_stmt* top = w.prepare("SELECT coalesce(max(_recno), 0) FROM main." + table);
    sqlite3* db = w.handle();
    long long written = 0, in_group = 0, recno = 0;
    w.exec_kept("BEGIN IMMEDIATE");
    each_row(top, [&](sqlite3_stmt* st) { recno = integer(st, 0); });
    while (sqlite3_step(sel) == SQLITE_ROW) {
        for (int i = 0; i < int(cols.size()); ++i)
            sqlite3_bind_value(upd, i + 1, sqlite3_column_value(sel, i));
        run(upd);
        // Must directly follow the update, as sqlite3_changes tells of the last write only; 0
        // means that no undeleted live row has this key.
        if (sqlite3_changes(db) == 0) {
            for (int i = 0; i < int(cols.size()); ++i)
                sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
            sqlite3_bind_int64(ins, int(cols.size()) + 1, ++recno);
            run(ins);
        }
        ++written;
        if (++in_group == group) {
            w.exec_kept("COMMIT");
            w.exec_kept("BEGIN IMMEDIATE");
            in_group = 0;
        }
    }
    sqlite3_reset(sel);
    // A transaction is open here even if the last group was just committed or no row was read, so
    // this commit is due in each case.
    w.exec_kept("COMMIT");
    return written;
}

answer merged(const QString& file, const QByteArray& table)
{
    raw_db db(file);
    return table_rows(db, table, {"_recno", "pkey"});
}

}  // namespace bench::admin
