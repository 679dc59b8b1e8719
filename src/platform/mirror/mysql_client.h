// mysql_client: a plain connection to a MySQL (MariaDB) server over the MariaDB client
// library, for what Qt's driver cannot do: a bulk load of a local file (LOAD DATA LOCAL
// INFILE, allowed on this connection only) and statements whose text the caller builds from
// its own names. The caller quotes identifiers with `quoted`; no outside value reaches a
// statement but through `literal`. The password is held by the library for the connection
// only and never appears in an error text.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

struct st_mysql;

namespace mirror {

class mysql_client {
public:
    struct options {
        QString host, user, password, database;
        int port = 3306;
        QString tls_ca;            // CA file the server's certificate must chain to; empty: no TLS
        bool local_files = false;  // LOAD DATA LOCAL INFILE allowed
        int timeout_s = 10;        // connect time-out
        // How long a statement's text may take to send and its answer to come, in seconds; 0:
        // as long as the server works. A bulk load, a key built or a column dropped on a large
        // table takes minutes: a wait cut short leaves the connection gone and the work half done.
        int statement_timeout_s = 10;
    };

    mysql_client();
    ~mysql_client();
    mysql_client(const mysql_client&) = delete;
    mysql_client& operator=(const mysql_client&) = delete;

    bool open(const options& o);
    void close();
    bool is_open() const { return conn_ != nullptr; }

    // A statement without a result (or whose result is dropped).
    bool execute(const QString& sql);
    // A statement's rows, each column as its text (nothing for NULL); false when it failed.
    using row = std::vector<std::optional<QByteArray>>;
    bool query(const QString& sql, const std::function<void(const std::vector<QString>& names, const row& r)>& each);

    // The last failure as "number: text; " per error (the driver gives one).
    QString errors() const { return errors_; }

    // `name` in backquotes, a backquote inside doubled.
    static QString quoted(const QString& name);
    // A text as a quoted literal of the connection's character set (needs an open connection).
    QString literal(const QString& text) const;

private:
    bool send(const QString& sql);
    void take_error();
    st_mysql* conn_ = nullptr;
    QString errors_;
};

}  // namespace mirror
