// mirror_connection: one connection to the MySQL mirror and every statement the system sends
// it (the SQL lives here and nowhere else). Values are always bound; identifiers are the
// system's own column names, each quoted (the guest table has a column `delete`). The server
// stamps sy_datetime with its own clock; the client never sends a time for it.
//
// A connection serves one operation of one caller: opened, used, closed.
#pragma once

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/mirror/mirror_settings.h"
#include "platform/mirror/mirror_values.h"

namespace mirror {

using mirror_values = std::vector<QVariant>;

class mirror_connection {
public:
    mirror_connection();
    ~mirror_connection();
    mirror_connection(const mirror_connection&) = delete;
    mirror_connection& operator=(const mirror_connection&) = delete;

    // `password` empty: the user and password are left to the client's own configuration.
    // `problem` holds the driver's message, which never carries the password.
    bool open(const data_source& source, const QString& user, const QString& password, QString& problem);
    void close();
    bool is_open() const;
    // True when the connection runs over TLS (the cipher the server agreed).
    bool encrypted() const;

    // Creates the table when it is missing: `columns`, the marks and a unique key over `key`.
    bool ensure_table(const QString& table, const std::vector<column>& columns, const QStringList& key, QString& problem);

    // REPLACE of the row: `columns` with `values`, the live mark, the server's time and `orgfirm`.
    bool replace_row(const QString& table, const std::vector<column>& columns, const mirror_values& values,
                     const QString& orgfirm, QString& problem);
    // UPDATE of the row with `key` = `key_values`: `columns` with `values` (may be none), the
    // mark `deleted` (" " or "X"), the server's time and `orgfirm`. The rows the server
    // changed, or nothing when the statement failed.
    std::optional<long long> update_rows(const QString& table, const std::vector<column>& columns, const mirror_values& values,
                                         QChar deleted, const QString& orgfirm, const QStringList& key,
                                         const mirror_values& key_values, QString& problem);
    // Whether a row with `key` = `key_values` is there; nothing when the query failed.
    std::optional<bool> holds(const QString& table, const QStringList& key, const mirror_values& key_values, QString& problem);
    std::optional<QDateTime> server_clock(QString& problem);

    struct window_row {
        bool deleted = false;
        QString stamp;  // sy_datetime as yyyy-MM-dd hh:mm:ss
        mirror_values values;  // in the order of the columns asked for
    };
    // The rows stamped after `since` and not after `until`, written by another house than
    // `orgfirm`, with `filter` = `filter_values` (the mirror house), oldest first.
    std::optional<std::vector<window_row>> window(const QString& table, const std::vector<column>& columns,
                                                  const QDateTime& since, const QDateTime& until, const QString& orgfirm,
                                                  const QStringList& filter, const mirror_values& filter_values,
                                                  QString& problem);
    // The same rows handed to `row` one by one as they are read (the value of column i
    // through `value(i)`, valid for the call), kept nowhere; false when the query failed.
    using window_value = std::function<QVariant(int)>;
    bool scan_window(const QString& table, const std::vector<column>& columns, const QDateTime& since, const QDateTime& until,
                     const QString& orgfirm, const QStringList& filter, const mirror_values& filter_values, QString& problem,
                     const std::function<void(bool deleted, const window_value& value)>& row);
    // After every push: the transaction begin() opened is committed; outside one each
    // statement was committed as it ran (the session's autocommit), and nothing is sent.
    void commit();
    // Statements of the tests and benchmarks: a transaction held open, then committed.
    bool begin();
    bool end();

private:
    bool held_ = false;  // a transaction begin() opened
    // The prepared statement of `sql`, prepared once per connection (a prepare is a round
    // trip of its own); its bound values cleared.
    QSqlQuery& statement(const QString& sql);

    // The text of an UPDATE of `columns` by `key`, made once per table, columns and key
    // (a push of every save sends the same statement).
    const QString& update_text(const QString& table, const std::vector<column>& columns, const QStringList& key);

    QString name_;
    std::unique_ptr<std::map<QString, QSqlQuery>> statements_;
    struct update_statement {
        QString table;
        QStringList key;
        std::vector<QString> columns;
        QString sql;
    };
    std::vector<update_statement> updates_;
};

// "yyyy-MM-dd HH:mm:ss" of a server time, and back (invalid for any other text).
QString stamp_text(const QDateTime& t);
QDateTime stamp_of(const QString& text);

}  // namespace mirror
