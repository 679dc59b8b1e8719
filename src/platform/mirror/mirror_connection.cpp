/*
 * Turns column lists into SQL text, binds the values by position and sends the result through Qt's
 * SQL module under a connection name of the object's own. open() has to succeed before the other
 * calls can work: it fixes the session's zone and SQL mode, which the stamps and the empty dates
 * depend on. The calls made per row take prepared statements from a cache that close() empties,
 * while table creation, the clock and window reads use a query of their own. Failure comes back as
 * false or as an empty optional, with the driver's text passed on through run().
 */
#include "platform/mirror/mirror_connection.h"

#include <algorithm>
#include <atomic>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

namespace mirror {

namespace {

const QString driver_name = QStringLiteral("QMYSQL");
const QString stamp_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Identifiers are the system's own names; anything else is refused rather than quoted.
QString ident(const QString& name)
{
    // a plain check of the characters: every statement of a push names every column
    bool plain = !name.isEmpty() && !name.front().isDigit();
    for (const QChar c : name)
        plain = plain && ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_');
    // qFatal ends the process, so a refused name never becomes part of a statement. "sy_datetime"
    // passes; "Name", "2nd", "a-b" and an empty name do not.
    if (!plain)
        qFatal("mirror: column name %s is not one of the system's", qPrintable(name));
    return u'`' + name + u'`';
}

QString sql_type(const column& c)
{
    switch (c.kind) {
    case column_kind::text:
        // MySQL needs a usable length here, so a column whose width was left at 0 becomes
        // VARCHAR(1).
        return QStringLiteral("VARCHAR(%1) NOT NULL DEFAULT ''").arg(qMax(1, c.width));
    case column_kind::memo:
        return QStringLiteral("LONGTEXT NULL");
    case column_kind::date:
        return QStringLiteral("DATE NULL");
    case column_kind::datetime:
        return QStringLiteral("DATETIME NULL");
    case column_kind::logical:
        return QStringLiteral("VARCHAR(1) NOT NULL DEFAULT 'O'");
    case column_kind::whole:
        return QStringLiteral("BIGINT NOT NULL DEFAULT 0");
    case column_kind::amount:
        // Sixteen digits with two after the point leave fourteen before it; under the strict mode
        // set by open(), a larger amount is an error and not a silently clipped value.
        return QStringLiteral("DECIMAL(16,2) NOT NULL DEFAULT 0");
    }
    return {};
}

// A column as the query reads it: dates and times as text, so that no time zone of the
// client or the server moves them.
QString read_expr(const column& c)
{
    // arg() replaces only numbered marks, so %Y, %m and %d reach the server untouched.
    if (c.kind == column_kind::date)
        return QStringLiteral("DATE_FORMAT(%1, '%Y-%m-%d')").arg(ident(c.name));
    if (c.kind == column_kind::datetime)
        return QStringLiteral("DATE_FORMAT(%1, '%Y-%m-%d %H:%i:%s')").arg(ident(c.name));
    // As text the amount keeps its exact decimals; from_mirror() parses it without passing through
    // a floating-point number.
    if (c.kind == column_kind::amount)
        return QStringLiteral("CAST(%1 AS CHAR)").arg(ident(c.name));
    return ident(c.name);
}

// Key {"a", "b"} gives "`a` = ? AND `b` = ?", so callers must bind the key values in the order of
// the names. An empty list gives an empty text, which is why scan_window() tests its filter before
// adding AND.
QString where_of(const QStringList& key)
{
    QStringList parts;
    for (const QString& k : key)
        parts << ident(k) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// `problem` is written only on failure; after a success it still holds whatever the caller had in
// it.
bool run(QSqlQuery& q, QString& problem)
{
    if (q.exec())
        return true;
    problem = q.lastError().text();
    return false;
}

}  // namespace

QString stamp_text(const QDateTime& t) { return t.toString(stamp_format); }
QDateTime stamp_of(const QString& text)
{
    QDateTime t = QDateTime::fromString(text.trimmed(), stamp_format);
    // Only the zone changes, not the digits: 12:00:00 read as local time becomes 12:00:00 UTC, and
    // stamp_text() gives the same text back.
    if (t.isValid())
        t.setTimeZone(QTimeZone::utc());  // a wall time of the server, kept free of zones
    return t;
}

mirror_connection::mirror_connection()
{
    // Qt keeps connections in one registry by name, and adding a name twice replaces the first
    // connection. The atomic counter gives each object its own name, also when objects are made on
    // several threads.
    static std::atomic<int> n{0};
    name_ = QStringLiteral("hq_mirror_%1").arg(++n);
}

mirror_connection::~mirror_connection() { close(); }

bool mirror_connection::open(const data_source& source, const QString& user, const QString& password, QString& problem)
{
    // Reopening starts from nothing: statements prepared on the former connection are dropped
    // before its name is registered again.
    close();
    if (!source.valid) {
        problem = QStringLiteral("the data source is not host[:port]/database");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(driver_name)) {
        problem = QStringLiteral("Qt's MySQL driver is not installed");
        return false;
    }
    {
        // The handle lives in a block of its own because removeDatabase(), which close() calls
        // further down, expects that no QSqlDatabase copy of the connection is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver_name, name_);
        db.setHostName(source.host);
        db.setPort(source.port);
        db.setDatabaseName(source.database);
        if (!password.isEmpty()) {
            db.setUserName(user);
            db.setPassword(password);
        }
        // The limits are in seconds. They bound how long a silent server can hold up the caller,
        // both while connecting and during a statement.
        QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"), QStringLiteral("MYSQL_OPT_READ_TIMEOUT=30"),
                            QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=30")};
        if (!source.socket.isEmpty())
            options << QStringLiteral("UNIX_SOCKET=") + source.socket;
        // With a CA the client checks the server's chain against it and refuses a server
        // that offers no TLS.
        if (!source.tls_ca.isEmpty())
            options << QStringLiteral("CLIENT_SSL") << QStringLiteral("SSL_CA=") + source.tls_ca;
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            // The error text is copied first, then the handle is replaced by an empty one, and
            // only then can the name be removed without a copy still in use.
            problem = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            return false;
        }
    }
    // This asks the live session. encrypted() also answers false when its own query fails, so with
    // a CA set the connection is kept only if a cipher was reported.
    if (!source.tls_ca.isEmpty() && !encrypted()) {
        problem = QStringLiteral("the server did not agree to TLS");
        close();
        return false;
    }
    // The empty dates are "0000-00-00"; every session reads the server's clock in one zone.
    QSqlQuery q(QSqlDatabase::database(name_, false));
    // The assignment replaces the session's whole mode list: strict checking stays on, but
    // NO_ZERO_DATE is not in it, so "0000-00-00" is accepted. With the zone at +00:00, NOW()
    // agrees with the UTC that stamp_of() assumes.
    q.prepare(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION', time_zone = '+00:00'"));
    if (!run(q, problem)) {
        close();
        return false;
    }
    return true;
}

// The reference stays good until close(), since a map does not move its entries when it grows. A
// second call with the same text returns the same query, so the caller must be done with the
// earlier result by then.
QSqlQuery& mirror_connection::statement(const QString& sql)
{
    if (!statements_)
        statements_ = std::make_unique<std::map<QString, QSqlQuery>>();
    auto it = statements_->find(sql);
    if (it == statements_->end()) {
        // The `false` here and elsewhere stops Qt from opening a closed connection again behind
        // the caller's back.
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.setForwardOnly(true);
        q.prepare(sql);
        it = statements_->emplace(sql, std::move(q)).first;
    }
    // Gives up the result of the previous run, for example the row holds() found but did not read
    // past.
    it->second.finish();
    return it->second;
}

// Does nothing to a connection that was never opened, so open() and the destructor can call it
// without asking. The texts in `updates_` stay, as they belong to no session.
void mirror_connection::close()
{
    statements_.reset();  // before the connection goes
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

bool mirror_connection::is_open() const
{
    // The name is looked up first because asking Qt for an unknown connection logs a warning.
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

bool mirror_connection::encrypted() const
{
    if (!is_open())
        return false;
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")) || !q.next())
        return false;
    // SHOW STATUS returns name and value, so column 1 is the cipher; it is empty on a plain
    // connection.
    return !q.value(1).toString().isEmpty();
}

// A table that already exists is left exactly as it is, even when its columns differ from
// `columns`.
bool mirror_connection::ensure_table(const QString& table, const std::vector<column>& columns, const QStringList& key, QString& problem)
{
    QStringList defs;
    for (const column& c : columns)
        defs << ident(c.name) + u' ' + sql_type(c);
    defs << QStringLiteral("`sy_deleted` VARCHAR(1) NOT NULL DEFAULT ' '") << QStringLiteral("`sy_datetime` DATETIME NOT NULL")
         << QStringLiteral("`sy_orgfirm` VARCHAR(6) NOT NULL DEFAULT ''");
    QStringList k;
    for (const QString& c : key)
        k << ident(c);
    // The unique key is what lets REPLACE find the row it supersedes, and the index on the stamp
    // serves the range and the order of scan_window(). The binary collation below makes keys that
    // differ only in case separate rows.
    defs << QStringLiteral("UNIQUE KEY `mirror_key` (%1)").arg(k.join(u','))
         << QStringLiteral("KEY `mirror_window` (`sy_datetime`)");
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.prepare(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")
                  .arg(ident(table), defs.join(QStringLiteral(", "))));
    return run(q, problem);
}

// REPLACE deletes the row with the same unique key and inserts a new one, so a table column
// missing from `columns` falls back to its default. `values` must match `columns` in number and
// order.
bool mirror_connection::replace_row(const QString& table, const std::vector<column>& columns, const mirror_values& values,
                                    const QString& orgfirm, QString& problem)
{
    QStringList names, marks;
    for (const column& c : columns) {
        names << ident(c.name);
        marks << QStringLiteral("?");
    }
    names << QStringLiteral("`sy_deleted`") << QStringLiteral("`sy_datetime`") << QStringLiteral("`sy_orgfirm`");
    marks << QStringLiteral("' '") << QStringLiteral("NOW()") << QStringLiteral("?");
    // For columns a and b the text ends in "(`a`,`b`,`sy_deleted`,`sy_datetime`,`sy_orgfirm`)
    // VALUES (?,?,' ',NOW(),?)", so the house is bound last.
    QSqlQuery& q = statement(QStringLiteral("REPLACE INTO %1 (%2) VALUES (%3)").arg(ident(table), names.join(u','), marks.join(u',')));
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.addBindValue(orgfirm);
    return run(q, problem);
}

const QString& mirror_connection::update_text(const QString& table, const std::vector<column>& columns, const QStringList& key)
{
    // Only column names are compared, as kind and width do not appear in an UPDATE. The size test
    // comes first because this form of std::equal would read past a shorter second list.
    for (const update_statement& u : updates_)
        if (u.table == table && u.key == key && u.columns.size() == columns.size() &&
            std::equal(columns.begin(), columns.end(), u.columns.begin(), [](const column& c, const QString& n) { return c.name == n; }))
            return u.sql;
    QStringList sets;
    update_statement u{table, key, {}, {}};
    for (const column& c : columns) {
        sets << ident(c.name) + QStringLiteral(" = ?");
        u.columns.push_back(c.name);
    }
    sets << QStringLiteral("`sy_deleted` = ?") << QStringLiteral("`sy_datetime` = NOW()") << QStringLiteral("`sy_orgfirm` = ?");
    // Table t, column a and key k give "UPDATE `t` SET `a` = ?,`sy_deleted` = ?,`sy_datetime` =
    // NOW(),`sy_orgfirm` = ? WHERE `k` = ?".
    u.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(ident(table), sets.join(u','), where_of(key));
    updates_.push_back(std::move(u));
    // The reference holds only until the next new text is added, which may move the vector's
    // elements; update_rows() uses it at once.
    return updates_.back().sql;
}

std::optional<long long> mirror_connection::update_rows(const QString& table, const std::vector<column>& columns,
                                                        const mirror_values& values, QChar deleted, const QString& orgfirm,
                                                        const QStringList& key, const mirror_values& key_values, QString& problem)
{
    QSqlQuery& q = statement(update_text(table, columns, key));
    // The order of binding follows the question marks of update_text(): column values, mark,
    // house, then the key.
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.addBindValue(QString(deleted));
    q.addBindValue(orgfirm);
    for (const QVariant& v : key_values)
        q.addBindValue(v);
    if (!run(q, problem))
        return std::nullopt;
    // MySQL counts rows changed, not rows matched. Repeating the same update within one second
    // alters nothing and gives 0, so 0 does not prove that the row is missing; holds() answers
    // that.
    return q.numRowsAffected();
}

// Rows marked deleted count as present, since the mark is not part of the condition. An empty
// result means the query failed and must be told apart from false.
std::optional<bool> mirror_connection::holds(const QString& table, const QStringList& key, const mirror_values& key_values,
                                             QString& problem)
{
    QSqlQuery& q = statement(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(ident(table), where_of(key)));
    for (const QVariant& v : key_values)
        q.addBindValue(v);
    if (!run(q, problem))
        return std::nullopt;
    return q.next();
}

std::optional<QDateTime> mirror_connection::server_clock(QString& problem)
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.prepare(QStringLiteral("SELECT DATE_FORMAT(NOW(), '%Y-%m-%d %H:%i:%s')"));
    if (!run(q, problem) || !q.next())
        return std::nullopt;
    // The time is in the session's zone and in whole seconds, like sy_datetime as scan_window()
    // reads it, so the two can be compared directly.
    const QDateTime t = stamp_of(q.value(0).toString());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<std::vector<mirror_connection::window_row>> mirror_connection::window(
    const QString& table, const std::vector<column>& columns, const QDateTime& since, const QDateTime& until,
    const QString& orgfirm, const QStringList& filter, const mirror_values& filter_values, QString& problem)
{
    std::vector<window_row> rows;
    const int n = int(columns.size());
    // Each row is copied out inside the callback because `value` reads the query's current row. If
    // the read breaks off midway, the rows gathered so far are dropped.
    const bool ok = scan_window(table, columns, since, until, orgfirm, filter, filter_values, problem,
                                [&](bool deleted, const window_value& value) {
                                    window_row r;
                                    r.deleted = deleted;
                                    r.stamp = value(-1).toString();
                                    r.values.reserve(size_t(n));
                                    for (int i = 0; i < n; ++i)
                                        r.values.push_back(value(i));
                                    rows.push_back(std::move(r));
                                });
    if (!ok)
        return std::nullopt;
    return rows;
}

bool mirror_connection::scan_window(const QString& table, const std::vector<column>& columns, const QDateTime& since,
                                    const QDateTime& until, const QString& orgfirm, const QStringList& filter,
                                    const mirror_values& filter_values, QString& problem,
                                    const std::function<void(bool deleted, const window_value& value)>& row)
{
    // These two reads come before the columns, so column i sits at i + 2: value(0) reads field 2
    // and value(-1) reads field 1, the stamp.
    QStringList reads{QStringLiteral("`sy_deleted`"), QStringLiteral("DATE_FORMAT(`sy_datetime`, '%Y-%m-%d %H:%i:%s')")};
    for (const column& c : columns)
        reads << read_expr(c);
    // The lower bound is open and the upper one closed, so windows that meet do not overlap: from
    // 10:00:00 to 10:05:00, a row stamped 10:00:00 is left out and one stamped 10:05:00 is taken.
    QString where = QStringLiteral("`sy_datetime` > ? AND `sy_datetime` <= ? AND `sy_orgfirm` <> ?");
    if (!filter.isEmpty())
        where += QStringLiteral(" AND ") + where_of(filter);
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY `sy_datetime`").arg(reads.join(u','), ident(table), where));
    q.addBindValue(stamp_text(since));
    q.addBindValue(stamp_text(until));
    q.addBindValue(orgfirm);
    for (const QVariant& v : filter_values)
        q.addBindValue(v);
    if (!run(q, problem))
        return false;
    // column -1 is the row's stamp
    const window_value value = [&q](int i) { return q.value(i + 2); };
    while (q.next())
        row(q.value(0).toString() == QStringLiteral("X"), value);
    // next() returns false at the end of the rows and also on a read error; only lastError() tells
    // them apart. Rows handed to `row` before the error are not taken back.
    if (q.lastError().isValid()) {
        problem = q.lastError().text();
        return false;
    }
    return true;
}

void mirror_connection::commit()
{
    // The session commits every statement of its own (autocommit): a COMMIT outside a
    // transaction that begin() opened would be a round trip that changes nothing.
    if (!held_)
        return;
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.exec(QStringLiteral("COMMIT"));
    held_ = false;
}

bool mirror_connection::begin()
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    // START TRANSACTION suspends autocommit until the next COMMIT. The flag is set only if the
    // server accepted it, and it is what makes commit() send anything.
    held_ = q.exec(QStringLiteral("START TRANSACTION"));
    return held_;
}

// Unlike commit(), this sends COMMIT whatever `held_` says and reports whether it succeeded.
bool mirror_connection::end()
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    held_ = false;
    return q.exec(QStringLiteral("COMMIT"));
}

}  // namespace mirror
