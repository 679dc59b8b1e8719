/*
 * Rebuilds a table by copying it into a new one that has an extra column and a widened one, and
 * reads back what a file holds afterwards. The index and trigger statements are collected
 * beforehand from a file already in the new layout, because dropping the old table drops its own.
 * Columns, objects, rows and integrity check go into one answer, so that two files can be
 * compared.
 */
#include "structure_floor.h"

namespace bench::admin {

std::vector<std::string> table_objects(const QString& file, const QByteArray& table)
{
    raw_db db(file);
    std::vector<std::string> out;
    // An index that SQLite makes itself for a constraint has a null sql; it comes with CREATE
    // TABLE and cannot be run as a statement.
    each_row(db.prepare("SELECT sql FROM sqlite_master WHERE tbl_name = '" + table + "' AND type IN ('index', 'trigger') AND sql IS NOT NULL"),
             [&](sqlite3_stmt* st) { out.push_back(bytes(st, 0).toStdString()); });
    return out;
}

void migrate(const QString& file, const QByteArray& table, const QByteArray& added, int added_width, const QByteArray& widened, int width,
             const std::vector<std::string>& objects)
{
    raw_writer w(file);
    const std::string t = table.toStdString(), fresh = t + "_new";
    std::vector<std::string> cols;
    std::string ddl = "CREATE TABLE \"" + fresh + "\" (", select;
    sqlite3_stmt* info = w.prepare(("PRAGMA table_info(\"" + t + "\")").c_str());
    while (sqlite3_step(info) == SQLITE_ROW) {
        const std::string n = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
        const char* dflt = reinterpret_cast<const char*>(sqlite3_column_text(info, 4));
        const bool pk = sqlite3_column_int(info, 5) != 0;
        ddl += (cols.empty() ? "\"" : ", \"") + n + "\" " + type + (pk ? " PRIMARY KEY" : "") + (dflt ? std::string(" NOT NULL DEFAULT ") + dflt : "");
        // Pads with blanks, then cuts: at width 80 a text of 30 characters becomes 110 long and is
        // cut back to 80.
        select += (cols.empty() ? "" : ", ") +
                  (n == widened.toStdString() ? "substr(\"" + n + "\" || '" + std::string(size_t(width), ' ') + "', 1, " + std::to_string(width) + ")"
                                              : "\"" + n + "\"");
        cols.push_back(n);
    }
    sqlite3_reset(info);
    ddl += ", \"" + added.toStdString() + "\" TEXT NOT NULL DEFAULT '" + std::string(size_t(added_width), ' ') + "')";
    std::string list;
    for (size_t i = 0; i < cols.size(); ++i)
        list += (i ? ", \"" : "\"") + cols[i] + "\"";
    w.exec("PRAGMA legacy_alter_table = ON");  // the views over the table are met again by name
    w.exec_kept("BEGIN IMMEDIATE");
    w.exec(ddl.c_str());
    w.exec(("INSERT INTO \"" + fresh + "\" (" + list + ") SELECT " + select + " FROM \"" + t + "\"").c_str());
    w.exec(("DROP TABLE \"" + t + "\"").c_str());
    w.exec(("ALTER TABLE \"" + fresh + "\" RENAME TO \"" + t + "\"").c_str());
    for (const std::string& sql : objects)
        w.exec(sql.c_str());
    w.exec_kept("COMMIT");
}

answer migrated(const QString& file, const QByteArray& table)
{
    raw_db db(file);
    answer a;
    each_row(db.prepare("PRAGMA table_info(\"" + table + "\")"), [&](sqlite3_stmt* st) {
        a.row("column", bytes(st, 1), bytes(st, 2), bytes(st, 4));
    });
    // Sorted apart from the columns and rows, since the order in sqlite_master depends on how the
    // objects were made and not on the layout.
    answer objects;
    each_row(db.prepare("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = '" + table + "' AND type IN ('index', 'trigger')"),
             [&](sqlite3_stmt* st) { objects.row(bytes(st, 0), bytes(st, 1), bytes(st, 2)); });
    a.append(objects.sorted()).append(table_rows(db, table));
    each_row(db.prepare("PRAGMA integrity_check"), [&](sqlite3_stmt* st) { a.line("integrity: " + bytes(st, 0)); });
    return a;
}

}  // namespace bench::admin
