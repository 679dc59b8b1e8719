/*
 * Holds one connection to a MySQL or MariaDB server and runs statements on it. Both execute and
 * query go through send, which refuses to work while conn_ is null; execute then discards what
 * comes back, while query streams it row by row to a callback. conn_ is null before open, after
 * close and after a failed open, and errors_ carries the reason from one call to the next.
 */
#include "platform/mirror/mysql_client.h"

#include <algorithm>

#include <mysql.h>

namespace mirror {

mysql_client::mysql_client() = default;

mysql_client::~mysql_client()
{
    close();
}

bool mysql_client::open(const options& o)
{
    close();
    errors_.clear();
    conn_ = mysql_init(nullptr);
    if (!conn_) {
        errors_ = QStringLiteral("0: out of memory; ");
        return false;
    }
    // A negative statement time-out counts as 0. The options are set between mysql_init and
    // mysql_real_connect because the library applies them while connecting.
    const unsigned int timeout = unsigned(o.timeout_s), statement = unsigned(std::max(0, o.statement_timeout_s));
    mysql_options(conn_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(conn_, MYSQL_OPT_READ_TIMEOUT, &statement);
    mysql_options(conn_, MYSQL_OPT_WRITE_TIMEOUT, &statement);
    const unsigned int local = o.local_files ? 1 : 0;
    mysql_options(conn_, MYSQL_OPT_LOCAL_INFILE, &local);
    mysql_options(conn_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray ca = o.tls_ca.toLocal8Bit();
    if (!o.tls_ca.isEmpty()) {
        mysql_options(conn_, MYSQL_OPT_SSL_CA, ca.constData());
        const my_bool verify = 1;
        mysql_options(conn_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    // Named copies keep the pointers valid for the whole connect call.
    const QByteArray host = o.host.toUtf8(), user = o.user.toUtf8(), password = o.password.toUtf8(), database = o.database.toUtf8();
    if (!mysql_real_connect(conn_, host.constData(), user.constData(), password.constData(),
                            o.database.isEmpty() ? nullptr : database.constData(), unsigned(o.port), nullptr, 0)) {
        // The error is read from the handle, so it must be taken before mysql_close frees it.
        take_error();
        mysql_close(conn_);
        conn_ = nullptr;
        return false;
    }
    return true;
}

void mysql_client::close()
{
    if (conn_)
        mysql_close(conn_);
    // With the pointer null, a second close, such as the destructor's, does nothing.
    conn_ = nullptr;
}

void mysql_client::take_error()
{
    errors_ = QStringLiteral("%1: %2; ").arg(mysql_errno(conn_)).arg(QString::fromUtf8(mysql_error(conn_)));
}

bool mysql_client::send(const QString& sql)
{
    errors_.clear();
    if (!conn_) {
        errors_ = QStringLiteral("2006: not connected; ");
        return false;
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(conn_, text.constData(), (unsigned long)text.size()) != 0) {
        take_error();
        return false;
    }
    return true;
}

bool mysql_client::execute(const QString& sql)
{
    if (!send(sql))
        return false;
    // a statement that returns rows here has them dropped
    do {
        // Pending results must be taken off the connection before it accepts another statement.
        if (MYSQL_RES* r = mysql_store_result(conn_))
            mysql_free_result(r);
    } while (mysql_next_result(conn_) == 0);
    return true;
}

bool mysql_client::query(const QString& sql, const std::function<void(const std::vector<QString>& names, const row& r)>& each)
{
    if (!send(sql))
        return false;
    // Rows are not buffered but read from the server as the loop asks for them, so the callback
    // must not run another statement on this client.
    MYSQL_RES* res = mysql_use_result(conn_);
    if (!res) {
        // A null result is either a failure or a statement that yields no rows; only the error
        // number tells them apart.
        if (mysql_errno(conn_) != 0) {
            take_error();
            return false;
        }
        return true;
    }
    const unsigned int n = mysql_num_fields(res);
    std::vector<QString> names;
    MYSQL_FIELD* fields = mysql_fetch_fields(res);
    for (unsigned int i = 0; i < n; ++i)
        names.push_back(QString::fromUtf8(fields[i].name));
    // One row object is refilled for each record: a callback copies what it wants to keep.
    row r(n);
    while (MYSQL_ROW data = mysql_fetch_row(res)) {
        // Values may contain zero bytes, so their size comes from the library and not from a
        // terminator.
        const unsigned long* lengths = mysql_fetch_lengths(res);
        for (unsigned int i = 0; i < n; ++i)
            r[i] = data[i] ? std::optional<QByteArray>(QByteArray(data[i], qsizetype(lengths[i]))) : std::nullopt;
        each(names, r);
    }
    // mysql_fetch_row gives null at the end of the rows and also when reading breaks off.
    const bool ok = mysql_errno(conn_) == 0;
    if (!ok)
        take_error();
    mysql_free_result(res);
    return ok;
}

QString mysql_client::quoted(const QString& name)
{
    QString q = name;
    // For example, a`b becomes `a``b`.
    q.replace(u'`', QStringLiteral("``"));
    return u'`' + q + u'`';
}

QString mysql_client::literal(const QString& text) const
{
    const QByteArray in = text.toUtf8();
    // Room for each byte escaped plus the terminator: it's has 4 bytes, gets 9, and comes back as
    // 5.
    QByteArray out(in.size() * 2 + 1, '\0');
    const unsigned long n = conn_ ? mysql_real_escape_string(conn_, out.data(), in.constData(), (unsigned long)in.size()) : 0;
    out.truncate(qsizetype(n));
    return u'\'' + QString::fromUtf8(out) + u'\'';
}

}  // namespace mirror
