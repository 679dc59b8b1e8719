/*
 * Copies the local tables of three databases into one MySQL database and returns a log of the run.
 * For each selected table, run has the table created with a helper column for the record number,
 * its index tags turned into MySQL keys, its records written to a text file and that file loaded
 * by the server. The dump format is shared by three places that must agree: escape, value_text and
 * the LOAD DATA statement in load_table. Most failures are written to the log and the run goes on
 * with the next step. The request, the log and the index list are members that run resets at its
 * start, so an object handles one run at a time.
 */
#include "engines/guests/mysql_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "platform/db/cursor.h"
#include "platform/db/field_def.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/tag_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::guests {

namespace {

using xbase::kind;
const QString source_alias = QStringLiteral("mysql_copy_source");  // the table read a second time
// The record number, first in the table and first on each dump line. Without verification the
// column is dropped again after the load.
const QString recno_column = QStringLiteral("`Recno`");

QString q(const QString& name)
{
    return mirror::mysql_client::quoted(name);
}

}  // namespace

// The headings stand in the order in which make_keys fills an index_row; a change to one needs the
// same change in the other.
const QStringList& mysql_copy::index_columns()
{
    static const QStringList names{QStringLiteral("lbqDB"),   QStringLiteral("lbqTbl"),     QStringLiteral("lbqName"), QStringLiteral("lbqType"),
                                   QStringLiteral("lbqExpr"), QStringLiteral("lbqFilter"),  QStringLiteral("lbqOrder"), QStringLiteral("lbqCollate"),
                                   QStringLiteral("sqlName"), QStringLiteral("sqlExpr"),    QStringLiteral("created"), QStringLiteral("problem")};
    return names;
}

mysql_copy::mysql_copy(db::session& local, hooks h) : local_(local), hooks_(std::move(h)) {}

// The types match what value_text writes: zero dates for empty ones, one letter for a logical,
// four decimals for currency. A number of width 8 with 2 decimals becomes DECIMAL(8,2), which has
// room to spare, since the local width also counts the decimal point.
QString mysql_copy::column_definition(const db::field_def& f)
{
    switch (f.type) {
    case kind::text: return QStringLiteral("CHAR(%1) NOT NULL default ''").arg(f.width);
    case kind::currency: return QStringLiteral("DECIMAL(20,4) NOT NULL default 0");
    case kind::date: return QStringLiteral("DATE NOT NULL default '0000-00-00'");
    case kind::datetime: return QStringLiteral("DATETIME NOT NULL default '0000-00-00 00:00:00'");
    case kind::integer: return QStringLiteral("INT NOT NULL default '0'");
    case kind::logical: return QStringLiteral("CHAR(1) NOT NULL default ''");
    case kind::memo: return QStringLiteral("TEXT NOT NULL");
    case kind::number: return QStringLiteral("DECIMAL(%1,%2) NOT NULL default '0'").arg(f.width).arg(f.decimals);
    default: return QStringLiteral("BLOB default NULL");
    }
}

// Escapes what LOAD DATA would otherwise take for structure: a tab ends a field and a line break
// ends a record. The backslash is doubled because it is the escape character: C:\new would
// otherwise arrive with a line break in place of \n.
QString mysql_copy::escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

QString mysql_copy::value_text(const db::field_def& f, const xbase::value& v)
{
    // The null mark must not pass through escape. A text that happens to read \N gets its
    // backslash doubled there, so the two stay distinct.
    if (v.is_null())
        return QStringLiteral("\\N");
    switch (f.type) {
    case kind::text:
    case kind::memo: return escape(v.is_text() ? v.text() : xbase::to_text(v));
    case kind::currency: return xbase::str(v.number(), 20, 4);
    case kind::date:
        // An empty date is written as the zero date that is also the column's default, not as
        // null.
        return v.as_date().empty() ? QStringLiteral("0000-00-00") : v.as_date().to_qdate().toString(QStringLiteral("yyyy-MM-dd"));
    case kind::datetime:
        return v.as_datetime().empty() ? QStringLiteral("0000-00-00 00:00:00")
                                       : v.as_datetime().to_qdatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case kind::integer: return xbase::str(v.number(), 20, 0).trimmed();
    // False is written as a letter of its own, not as a blank; as_field in mirror_pull reads "X"
    // as true and "O" as false.
    case kind::logical: return v.logical() ? QStringLiteral("X") : QStringLiteral("O");
    case kind::number: return xbase::str(v.number(), f.width, f.decimals);
    default: return escape(xbase::to_text(v));
    }
}

// Turns an index expression into a MySQL column list by splitting it at "+" and reducing each part
// to its column. UPPER(LASTNAME)+STR(POS,3) gives `LASTNAME` ASC,`POS` ASC, marked as translated.
// The patterns know only upper-case function names, so the caller passes the expression in upper
// case.
mysql_copy::key_columns mysql_copy::sql_index(const QString& expression, bool descending)
{
    // the post-code table's city tag, the one expression with a "+" inside a function
    if (expression == u"UPPER(COUNTRY+CITY)")
        return {QStringLiteral("`COUNTRY`,`CITY`"), true};
    // STR with a length, and perhaps decimals: these are dropped, as the number column sorts by
    // value without padding.
    static const QRegularExpression str_more(QStringLiteral("^STR\\(\\s*([^,()]+?)\\s*,.*\\)$"));
    static const QRegularExpression str_one(QStringLiteral("^STR\\(\\s*([^,()]+?)\\s*\\)$"));
    // Matches DTOC and TTOC with 1 as second argument, the form whose text sorts by time; the date
    // column itself sorts the same way.
    static const QRegularExpression toc(QStringLiteral("^.TOC\\(\\s*([^,()]+?)\\s*,\\s*1\\s*\\)$"));
    // UPPER and LOWER can go because the database is created with a collation that ignores case.
    static const QRegularExpression plain(QStringLiteral("^(?:UPPER|LOWER|TRIM|BINTOC)\\(\\s*([^,()]+?)\\s*\\)$"));
    // Only a SUBSTR that starts at position 1 fits, since MySQL can index the beginning of a
    // column but not a piece from its middle: SUBSTR(NAME,1,10) gives `NAME`(10).
    static const QRegularExpression substr(QStringLiteral("^SUBSTR\\(\\s*([^,()]+?)\\s*,\\s*1\\s*,\\s*(\\d+)\\s*\\)$"));
    key_columns out;
    QStringList columns;
    for (const QString& raw : expression.split(u'+')) {
        const QString part = raw.trimmed();
        QString column;
        QRegularExpressionMatch m;
        // Each test assigns `m`, and the chain stops at the first hit, so captured(1) belongs to
        // the pattern that matched.
        if ((m = str_more.match(part)).hasMatch() || (m = str_one.match(part)).hasMatch() || (m = toc.match(part)).hasMatch() ||
            (m = plain.match(part)).hasMatch()) {
            column = q(m.captured(1));
            out.translated = true;
        } else if ((m = substr.match(part)).hasMatch()) {
            column = q(m.captured(1)) + u'(' + m.captured(2) + u')';
            out.translated = true;
        } else {
            // A part that fits no pattern is taken as a plain column name. If the server refuses
            // it, make_keys records the error beside the tag.
            column = q(part);
        }
        columns << column + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    out.columns = columns.join(u',');
    return out;
}

// Fills up to 68 characters and cuts longer text there, so that the rules in the log line up.
QString mysql_copy::padded_line(const QString& text, QChar fill)
{
    return text.leftJustified(68, fill, true);
}

// Without `exact` a name selects by its beginning: "s_guest" then also takes s_guest_st. Case does
// not matter in either mode.
bool mysql_copy::selected(const QString& table, const QStringList& names, bool exact)
{
    for (const QString& n : names)
        if (exact ? table.compare(n, Qt::CaseInsensitive) == 0 : table.startsWith(n, Qt::CaseInsensitive))
            return true;
    return false;
}

// Splits a comma-separated list and removes one pair of equal quotes around a name: "s_guest",
// 's_guest_st', gives the two bare names, and the empty part after the last comma is dropped. A
// quote without its partner stays in the name.
QStringList mysql_copy::table_names(const QString& control)
{
    QStringList out;
    for (QString part : control.split(u',')) {
        part = part.trimmed();
        if (part.size() >= 2 && (part.front() == u'"' || part.front() == u'\'') && part.back() == part.front())
            part = part.mid(1, part.size() - 2).trimmed();
        if (!part.isEmpty())
            out << part;
    }
    return out;
}

// Chooses the kind of key for a tag; an empty result means the tag is left out, with the reason in
// `problem`. A MySQL table has one primary key: LKEY takes it, except in s_guest_st, where several
// stays share a guest's LKEY and IDENT takes its place.
QString mysql_copy::key_clause(const QString& table, const db::tag_def& tag, const QString& lkey_expression, QString* problem)
{
    const QString name = tag.name.toUpper();
    const bool history = table.compare(QStringLiteral("s_guest_st"), Qt::CaseInsensitive) == 0;
    if (name == u"LKEY")
        return history ? QStringLiteral("KEY ") + q(name) : QStringLiteral("PRIMARY KEY");
    if (history && name == u"IDENT")
        return QStringLiteral("PRIMARY KEY");
    // Reached only by tags other than LKEY, which would otherwise match its own expression.
    // `lkey_expression` is expected in upper case, and is empty when the table has no such tag.
    if (!lkey_expression.isEmpty() && tag.key.toUpper() == lkey_expression) {
        *problem = QStringLiteral("Same expression as in LKEY, ignoring");
        return {};
    }
    return (tag.unique ? QStringLiteral("UNIQUE KEY ") : QStringLiteral("KEY ")) + q(name);
}

// Adds the line to the log text with a line break and passes it to the hook, if there is one,
// without the break.
void mysql_copy::out(const QString& line)
{
    log_ += line + QStringLiteral("\r\n");
    if (hooks_.log)
        hooks_.log(line);
}

QString mysql_copy::source_alias_name()
{
    return source_alias;
}

QString mysql_copy::seconds(const QElapsedTimer& t)
{
    return QString::number(double(t.nsecsElapsed()) / 1e9, 'f', 3);
}

// No database is set, because run connects before the database is sure to exist; copy_database
// adds it for its second connection. A port that is not a number becomes 0.
mirror::mysql_client::options mysql_copy::options() const
{
    mirror::mysql_client::options o;
    o.host = req_.server.trimmed();
    o.port = req_.port.trimmed().toInt();
    o.user = req_.user.trimmed();
    o.password = req_.password.trimmed();
    o.tls_ca = req_.tls_ca;
    o.statement_timeout_s = req_.statement_timeout_s;
    return o;
}

QString mysql_copy::qualified(const QString& table) const
{
    return q(req_.database) + u'.' + q(table);
}

QString mysql_copy::dump_path(const QString& table) const
{
    return QDir(req_.folder).filePath(QStringLiteral("mysql-") + table + QStringLiteral(".sql"));
}

// The returned text is the log whatever the outcome, so a caller learns of failures from its lines
// and not from a status.
QString mysql_copy::run(const request& r)
{
    req_ = r;
    log_.clear();
    index_.clear();
    restore_mode_ = false;
    if (r.driver.trimmed().isEmpty() || r.server.trimmed().isEmpty() || r.port.trimmed().isEmpty() || r.user.trimmed().isEmpty() ||
        r.password.trimmed().isEmpty()) {
        out(QStringLiteral("All of above fields are required"));
        return log_;
    }
    mirror::mysql_client::options o = options();
    // LOAD DATA LOCAL reads the file on the client's side, which the client has to permit before
    // it connects.
    o.local_files = true;
    const bool connected = server_.open(o);
    QElapsedTimer total;
    total.start();
    // One stamp names both the index list and the log, so the two files of a run can be matched.
    const QString stamp = os::clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString folder = QDir::toNativeSeparators(QDir(r.folder).absolutePath()) + QDir::separator();
    if (!connected) {
        out(QStringLiteral("Could not connect to ") + o.host + u':' + r.port.trimmed() + QStringLiteral(" (") + server_.errors() + u')');
    } else {
        if (!server_.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + q(r.database) +
                             QStringLiteral(" DEFAULT CHARACTER SET utf8 COLLATE utf8_swedish_ci"))) {
            out(QStringLiteral("Could not create MySQL database ") + r.database + QStringLiteral(" (") + server_.errors() + u')');
        } else {
            out(padded_line(QStringLiteral("Database ") + r.database.toUpper() + QStringLiteral(" created  "), u'*'));
            out(QString());
            QDir dir(r.folder);
            // Clears dumps and failed CREATE statements of earlier runs. The index lists and logs
            // end in other suffixes and are kept.
            for (const QString& f : dir.entryList({QStringLiteral("mysql-*.sql")}, QDir::Files))
                dir.remove(f);
            server_settings();
            for (const char* database : {"hqfix", "hqshared", "hqvar"})
                copy_database(QString::fromLatin1(database));
            const QString index_name = QStringLiteral("mysql-") + stamp + QStringLiteral("-idx.xlsx");
            QString why;
            if (hooks_.save_index && hooks_.save_index(dir.filePath(index_name), index_, &why))
                out(QStringLiteral("Index log saved to file ") + folder + index_name);
            else
                out(QStringLiteral("Index log not saved to file ") + folder + index_name + QStringLiteral(" (") + why + u')');
            restore_settings();
        }
        server_.close();
    }
    out(padded_line(QStringLiteral("Total time: ") + seconds(total) + QStringLiteral(" s  "), u'*'));
    out(QString());
    const QString log_name = QStringLiteral("mysql-") + stamp + QStringLiteral("-log.txt");
    // The file gets the log up to this point; the line added below goes only to the returned text
    // and the hook.
    QFile file(QDir(r.folder).filePath(log_name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(log_.toUtf8());
    out(QStringLiteral("Log saved to file ") + folder + log_name);
    return log_;
}

// The result tells whether the mode could be read, not whether it was changed. The setting is made
// for the session only, so other connections to the server are not affected.
bool mysql_copy::server_settings()
{
    QString mode;
    bool read = false;
    read = server_.query(QStringLiteral("SHOW VARIABLES LIKE 'sql_mode'"), [&](const std::vector<QString>&, const mirror::mysql_client::row& row) {
        if (row.size() >= 2 && row[1])
            mode = QString::fromUtf8(*row[1]);
    });
    if (!read) {
        out(QStringLiteral("Could not read 'sql_mode' server variable"));
    } else {
        out(QStringLiteral("MySQL server variable 'sql_mode' = ") + mode);
        if (mode.contains(QStringLiteral("NO_AUTO_VALUE_ON_ZERO"), Qt::CaseInsensitive)) {
            // The flag is added to the present modes: "STRICT_TRANS_TABLES" becomes
            // "STRICT_TRANS_TABLES,NO_AUTO_VALUE_ON_ZERO", and an empty mode gets the flag without
            // a leading comma.
            out(QStringLiteral("No change to 'sql_mode' server variable necessary"));
        } else if (server_.execute(QStringLiteral("SET SESSION sql_mode=") +
                                   server_.literal(mode + (mode.isEmpty() ? QString() : QStringLiteral(",")) + QStringLiteral("NO_AUTO_VALUE_ON_ZERO")) +
                                   u';')) {
            out(QStringLiteral("NO_AUTO_VALUE_ON_ZERO added to 'sql_mode' server variable"));
            // Kept only after a successful change, so that restore_settings undoes just what was
            // done here.
            sql_mode_ = mode;
            restore_mode_ = true;
        } else {
            out(QStringLiteral("Could not add NO_AUTO_VALUE_ON_ZERO to 'sql_mode' server variable"));
        }
    }
    out(QString());
    return read;
}

void mysql_copy::restore_settings()
{
    if (!restore_mode_)
        return;
    // Cleared before the attempt, so that a second call does nothing even if this one fails.
    restore_mode_ = false;
    if (server_.execute(QStringLiteral("SET SESSION sql_mode=") + server_.literal(sql_mode_) + u';'))
        out(QStringLiteral("'sql_mode' server variable restored to ") + sql_mode_);
    else
        out(QStringLiteral("Could not restore 'sql_mode' server variable to ") + sql_mode_);
    out(QString());
}

void mysql_copy::copy_database(const QString& database)
{
    QElapsedTimer t;
    t.start();
    // A second connection, used only for verification; without it the reader is passed on unopened
    // and not used by copy_table.
    mirror::mysql_client reader;
    if (req_.verify) {
        mirror::mysql_client::options o = options();
        o.database = req_.database;
        reader.open(o);
    }
    for (const db::table_def* table : local_.inst().tables().tables_of(database)) {
        // An empty table list in the request means no restriction: the tables of the database are
        // then copied without a name test.
        const QString name = table->name().trimmed();
        if (!req_.tables.isEmpty() && !selected(name, req_.tables, req_.exact_names))
            continue;
        copy_table(*table, reader);
    }
    reader.close();
    out(padded_line(QStringLiteral("Time for LBQ database ") + database.toUpper() + QStringLiteral(": ") + seconds(t) + QStringLiteral(" s  "), u'='));
    out(QString());
}

void mysql_copy::copy_table(const db::table_def& t, mirror::mysql_client& reader)
{
    QElapsedTimer timer;
    timer.start();
    // Opened under a fixed alias because load_table and write_dump fetch the cursor by that name;
    // it has to stay open until both are done.
    db::cursor& c = local_.open(t.name(), source_alias);
    // No index order, so that the records are read in the order in which they are stored.
    c.set_order(QString());
    records_ = 0;
    create_table(t);
    // The keys are added while the table is still empty, so a tag the server refuses is known
    // before any record is sent.
    make_keys(t);
    load_table(t);
    // With verification, the dump file and the record number column are still in place when
    // verify_table runs; otherwise both are removed here.
    if (req_.verify) {
        verify_table(t, reader);
    } else {
        QFile::remove(dump_path(t.name()));
        drop_recno(t);
    }
    local_.close(source_alias);
    out(padded_line(QStringLiteral("Time for table ") + t.name().toUpper() + QStringLiteral(": ") + seconds(timer) + QStringLiteral(" s  "), u'-'));
    out(QString());
}

void mysql_copy::drop_recno(const db::table_def& t)
{
    if (!server_.execute(QStringLiteral("ALTER TABLE ") + qualified(t.name()) + QStringLiteral(" DROP COLUMN ") + recno_column + u';'))
        out(QStringLiteral("Column Recno of table ") + t.database() + u'!' + t.name() + QStringLiteral(" not dropped (") + server_.errors() +
            u')');
}

// An existing table of that name is dropped first, so a repeated run starts from an empty table
// with the present structure.
bool mysql_copy::create_table(const db::table_def& t)
{
    server_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + qualified(t.name()));
    QString sql = QStringLiteral("CREATE TABLE ") + qualified(t.name()) + QStringLiteral(" (\r\n") + recno_column + QStringLiteral(" INT NOT NULL,\r\n");
    for (int i = 0; i < t.field_count(); ++i)
        sql += q(t.field(i).name) + u' ' + column_definition(t.field(i)) + (i + 1 < t.field_count() ? QStringLiteral(",") : QString()) +
               QStringLiteral("\r\n");
    sql += QStringLiteral(") ENGINE=MYISAM;");
    const QString source = t.database() + u'!' + t.name();
    if (server_.execute(sql)) {
        out(padded_line(QStringLiteral("Table ") + t.database() + u'!' + t.name().toUpper() + QStringLiteral(" created  "), u'-'));
        return true;
    }
    // The refused statement is kept in a file of its own beside the dumps, where it can be read or
    // tried by hand.
    QFile file(QDir(req_.folder).filePath(QStringLiteral("mysql-") + t.name() + QStringLiteral("-create.sql")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(sql.toUtf8());
    out(source + QStringLiteral(" not created (") + server_.errors() + u')');
    return false;
}

// Each tag leaves one row in index_, whether its key was made, refused by the server or skipped by
// key_clause, so the saved list covers the tags of the table in full.
void mysql_copy::make_keys(const db::table_def& t)
{
    out(QStringLiteral("Creating indexes"));
    const db::tag_def* lkey = t.tag(QStringLiteral("lkey"));
    const QString lkey_expression = lkey ? lkey->key.toUpper() : QString();
    for (const db::tag_def& tag : t.tags()) {
        // The values are given by position: the last four, empty here, are the SQL name, the SQL
        // expression, the "created" text and the problem.
        index_row row{t.database(), t.name(), tag.name.toUpper(), tag.unique ? QStringLiteral("CANDIDATE") : QStringLiteral("REGULAR"),
                      tag.key.toUpper(), tag.filter, QStringLiteral("ASCENDING"), QStringLiteral("MACHINE"), {}, {}, {}, {}};
        QString problem;
        const QString clause = key_clause(t.name(), tag, lkey_expression, &problem);
        if (clause.isEmpty()) {
            row.created = QStringLiteral("No");
            row.problem = problem;
        } else {
            // Ascending is fixed here, in step with the "ASCENDING" entered in the row above.
            const key_columns cols = sql_index(tag.key.toUpper(), false);
            row.sql_name = clause;
            row.sql_expr = cols.columns;
            // One ALTER TABLE per tag, so that a refused key does not take the others with it.
            if (server_.execute(QStringLiteral("ALTER TABLE ") + qualified(t.name()) + QStringLiteral(" ADD ") + clause + QStringLiteral(" (") +
                                cols.columns + u')')) {
                row.created = cols.translated ? QStringLiteral("Yes, translated") : QStringLiteral("Yes");
            } else {
                row.created = QStringLiteral("No");
                row.problem = server_.errors();
            }
        }
        index_.push_back(std::move(row));
    }
}

// A line is the record number, then each field after a tab, then CR LF: record 12 with a name and
// a true logical gives 12, tab, Meier, tab, X. There are no column names in the file, so the
// fields have to follow the order in which create_table declared them.
bool mysql_copy::write_dump(const db::table_def& t, const QString& path)
{
    db::cursor& c = local_.at(source_alias);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const long long total = c.reccount();
    QByteArray chunk;
    QString line;
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip()) {
        line = QString::number(c.recno());
        for (int i = 0; i < t.field_count(); ++i) {
            line += u'\t';
            line += value_text(t.field(i), c.get(i));
        }
        line += QStringLiteral("\r\n");
        chunk += line.toUtf8();
        // Written out once more than 1 MiB has gathered, which bounds the memory a large table
        // needs; the rest follows after the loop.
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
        // The count goes up for each record, with or without a hook; only the message waits for
        // each thousandth one.
        if (++records_ % 1000 == 0 && hooks_.progress)
            hooks_.progress(QStringLiteral("Record: %1/%2").arg(c.recno()).arg(total));
    }
    file.write(chunk);
    // Asked once at the end, as QFile keeps an error from an earlier write until it is cleared.
    return file.error() == QFileDevice::NoError;
}

void mysql_copy::load_table(const db::table_def& t)
{
    db::cursor& c = local_.at(source_alias);
    // An empty table is complete once it has been created, so no dump is made and nothing is
    // loaded.
    if (c.reccount() == 0)
        return;
    out(QStringLiteral("Creating table dump"));
    const QString path = dump_path(t.name());
    write_dump(t, path);
    out(QStringLiteral("Sending dump to server"));
    // the path as a literal of the statement: escaped, and a quote in it cannot end the literal
    QString file = escape(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    file.replace(u'\'', QStringLiteral("\\'"));
    // The separators must match write_dump and the escape character must match escape(). The
    // doubled backslashes are for C++: the server sees '\t', '\\' and '\r\n'. The character set is
    // named because the dump is written as UTF-8, whatever the connection uses.
    const QString sql = QStringLiteral("LOAD DATA LOCAL INFILE '") + file + QStringLiteral("' INTO TABLE ") + qualified(t.name()) +
                        QStringLiteral(" CHARACTER SET utf8 FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY '\\\\' LINES TERMINATED BY "
                                       "'\\r\\n' STARTING BY '';");
    const QString source = t.database() + u'!' + t.name();
    if (server_.execute(sql))
        out(QStringLiteral("Table ") + source + QStringLiteral(" copied"));
    else
        out(QStringLiteral("Table ") + source + QStringLiteral(" not copied (") + server_.errors() + u')');
}

}  // namespace engines::guests
