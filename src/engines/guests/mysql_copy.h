// mysql_copy: the one-way copy of the three local databases (every table, or a chosen
// selection) into one database of a MySQL server. Each copied table is dropped and made
// again there with its columns mapped from the local field types and its tags as keys,
// loaded in bulk from a tab-separated dump in the program folder (the server loads the local
// file), optionally read back and compared record by record, and the run leaves its log and
// its index log beside the dumps. Nothing flows back. The password is held for the run only
// and never reaches a log, a file or a statement text.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/mirror/mysql_client.h"

namespace db {
struct field_def;
struct tag_def;
}  // namespace db

namespace xbase {
class value;
}

namespace engines::guests {

class mysql_copy {
public:
    struct request {
        QString driver, server, port, user, password, database;
        QString tls_ca;         // the server's CA when the copy goes over TLS; empty: none
        QStringList tables;     // empty: every table
        bool exact_names = true;  // the guest selection: names equal; any other: names begin with one
        bool verify = false;
        QString folder;         // the program folder: dumps, logs
        // How long one statement may keep the copy waiting for the server, in seconds: the
        // load of a large table and the drop of its Recno column take minutes.
        int statement_timeout_s = 3600;
    };
    // One row of the index log, in its column order.
    struct index_row {
        QString db, table, name, type, expr, filter, order, collate, sql_name, sql_expr, created, problem;
    };
    static const QStringList& index_columns();

    struct hooks {
        std::function<void(const QString&)> log;       // a line of the run log
        std::function<void(const QString&)> progress;  // the transient progress text
        // Writes the index log to `path` (a workbook); false with the reason.
        std::function<bool(const QString& path, const std::vector<index_row>& rows, QString* why)> save_index;
    };

    mysql_copy(db::session& local, hooks h);

    // The whole run; returns the text of the run log.
    QString run(const request& r);

    // The pieces, each its own rule.
    static QString column_definition(const db::field_def& f);
    static QString value_text(const db::field_def& f, const xbase::value& v);
    static QString escape(const QString& text);
    struct key_columns {
        QString columns;
        bool translated = false;
    };
    static key_columns sql_index(const QString& expression, bool descending);
    // `text` padded on the right with `fill` to 68 characters (cut at 68).
    static QString padded_line(const QString& text, QChar fill);
    static bool selected(const QString& table, const QStringList& names, bool exact);
    // The table names of a selection's control string: each in quotes, separated by commas.
    static QStringList table_names(const QString& control);
    // The key clause of a tag, or empty with the index log's `problem` when none is made.
    static QString key_clause(const QString& table, const db::tag_def& tag, const QString& lkey_expression, QString* problem);

private:
    void out(const QString& line);
    bool server_settings();
    void restore_settings();
    void copy_database(const QString& database);
    void copy_table(const db::table_def& t, mirror::mysql_client& reader);
    bool create_table(const db::table_def& t);
    void make_keys(const db::table_def& t);
    void load_table(const db::table_def& t);
    bool write_dump(const db::table_def& t, const QString& path);
    bool verify_table(const db::table_def& t, mirror::mysql_client& reader);
    void drop_recno(const db::table_def& t);
    mirror::mysql_client::options options() const;  // the connection of the request
    QString qualified(const QString& table) const;
    QString dump_path(const QString& table) const;
    static QString seconds(const QElapsedTimer& t);
    static QString source_alias_name();

    db::session& local_;
    hooks hooks_;
    request req_;
    mirror::mysql_client server_;
    QString log_;
    QString sql_mode_;
    bool restore_mode_ = false;
    std::vector<index_row> index_;
    long long records_ = 0;  // rows dumped of the current table
};

}  // namespace engines::guests
