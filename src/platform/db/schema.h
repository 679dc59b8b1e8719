// The declarations of all tables of an installation, per database.
#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/db/table_def.h"

namespace db {

class schema {
public:
    // The three databases of an installation, in the order they are opened.
    static const QStringList& databases();  // {"hqfix", "hqvar", "hqshared"}

    // Reads <folder>/<database>/*.tbl for each of the three databases (missing folders
    // are empty). Throws db::error(errc::schema) naming the file and line.
    static schema load_folder(const QString& folder);

    void add(table_def t);                           // replaces a table of the same name
    const table_def* find(const QString& table) const;  // case-insensitive; nullptr when absent
    const table_def& at(const QString& table) const;    // throws db::error(errc::not_found)
    const std::vector<table_def>& tables() const { return tables_; }
    std::vector<const table_def*> tables_of(const QString& database) const;

    // SQL a database runs after its tables are made or updated (<folder>/<database>/*.sql,
    // in name order): the store's own tables, views and triggers. A script is run again
    // only when its text changed, so it must replace what it makes (IF NOT EXISTS, DROP
    // ... IF EXISTS). The database server runs <folder>/<database>/postgresql/*.sql in
    // their place (the same tables and triggers in its own dialect, names qualified by
    // the database's schema).
    struct script {
        QString database, name, text;
        bool server = false;                         // for the database server, not the SQLite files
    };
    void add_script(script s);                       // replaces a script of the same database, name and store
    std::vector<const script*> scripts_of(const QString& database, bool server = false) const;

private:
    std::vector<table_def> tables_;
    // The place of each table in tables_ by its name in lower case: every save and replay
    // finds its tables by name among some hundreds.
    QHash<QString, size_t> index_;
    std::vector<script> scripts_;
};

}  // namespace db
