/*
 * Rebuilds a damaged database file beside the original and swaps it in only after it passes the
 * quick check; for a server installation it rebuilds indexes instead. The file repair is a fixed
 * chain: refuse while in use, copy, bring over the added tags, create the tables, carry the rows
 * across, check, rename, clear the mark. Rows and tags are read from the copy, attached as schema
 * old to a connection whose main database is the new file. Unreadable rows or tags make a report
 * entry incomplete; a failed copy, check or rename throws.
 */
#include "platform/db/database_repair.h"

#include <cstdio>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/db/internal/connection.h"
#include "platform/db/database_health.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/record_locks.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"
#include "platform/db/table_hold.h"

namespace db {

namespace {

using std::string;

QStringList columns_of(connection& c, const QString& table, const char* schema)
{
    QStringList out;
    statement st(c, string("SELECT name FROM pragma_table_info(?, '") + schema + "')");
    st.bind(1, table.toUtf8());
    while (st.step())
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return out;
}

// Rows read from the damaged file, copied out of its pages.
struct batch {
    // Row after row without gaps: with 3 columns, values 3 to 5 are the second row. Each is an
    // owned copy that clear() must free.
    std::vector<sqlite3_value*> values;
    ~batch() { clear(); }
    void clear()
    {
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
        values.clear();
    }
    void take(sqlite3_stmt* st, int n)
    {
        // A column's value lasts only until the statement steps or resets, so a copy is needed to
        // write it after the read has ended.
        for (int i = 0; i < n; ++i)
            values.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
    }
};

// Carries the rows of old.<table> over in record-number order. Where damage stops the
// scan, the rest is sought one record number at a time up to the largest one. The reads
// run outside the writing transactions: an error of a damaged page ends the transaction
// it happens in.
repair_report::table carry_over(connection& c, const QString& table)
{
    repair_report::table t{table, 0, true};
    QStringList cols;
    try {
        // Only columns present on both sides are carried, in the new table's order; a column new
        // to the schema gets its default. If a list cannot be read or the copy lacks the table,
        // cols stays empty and the table is reported incomplete with 0 rows.
        const QStringList have = columns_of(c, table, "old");
        for (const QString& col : columns_of(c, table, "main"))
            if (have.contains(col))
                cols << col;
    } catch (const error&) {
    }
    const int recno_col = int(cols.indexOf(QStringLiteral("_recno")));
    if (recno_col < 0) {
        t.complete = false;
        return t;
    }
    const int n = int(cols.size());
    string list, marks;
    for (const QString& col : cols) {
        list += (list.empty() ? "" : ", ") + connection::quote(col);
        marks += marks.empty() ? "?" : ", ?";
    }
    const string tbl = connection::quote(table);
    batch rows;
    auto flush = [&] {
        c.immediate_transaction([&] {
            // OR IGNORE lets a row that breaks a unique or NOT NULL rule of the new table drop out
            // without ending the batch.
            statement ins(c, "INSERT OR IGNORE INTO main." + tbl + " (" + list + ") VALUES (" + marks + ")", table);
            for (size_t r = 0; r < rows.values.size(); r += size_t(n)) {
                for (int i = 0; i < n; ++i)
                    c.check(sqlite3_bind_value(ins.get(), i + 1, rows.values[r + size_t(i)]), table);
                ins.run();
                ins.reset();
                t.rows += c.changes();
            }
        });
        rows.clear();
    };
    // Batches go by record number, not by offset: 2500 rows numbered 1 to 2500 come as 1000, 1000
    // and 500, then an empty batch ends the loop.
    long long last = -1;
    try {
        statement sel(c, "SELECT " + list + " FROM old." + tbl + " WHERE _recno > ? ORDER BY _recno LIMIT 1000", table);
        for (bool more = true; more;) {
            sel.bind(1, last);
            more = false;
            while (sel.step()) {
                last = sqlite3_column_int64(sel.get(), recno_col);
                rows.take(sel.get(), n);
                more = true;
            }
            // The reset ends the read before flush opens its write transaction, and SQLite takes a
            // new binding only on a reset statement.
            sel.reset();
            flush();
        }
        return t;
    } catch (const error&) {
        rows.clear();  // a batch the damage cut short is read again one by one
        t.complete = false;
    }
    long long top = 0;
    try {
        statement mx(c, "SELECT max(_recno) FROM old." + tbl, table);
        if (mx.step())
            top = mx.column_int(0);
    } catch (const error&) {
        return t;
    }
    statement one(c, "SELECT " + list + " FROM old." + tbl + " WHERE _recno = ?", table);
    for (long long r = last + 1; r <= top; ++r) {
        try {
            one.bind(1, r);
            if (one.step())
                rows.take(one.get(), n);
        } catch (const error&) {
        }
        one.reset();
        // The size counts values, not rows: with 12 columns the flush comes at 12000 values, which
        // is 1000 rows.
        if (rows.values.size() >= size_t(1000 * n))
            flush();
    }
    flush();
    return t;
}

// The rows of _hq_tags (the tags the installation adds to its tables) from the damaged
// copy into the new file, before its tables are made. False when the copy holds the table
// but damage kept it from being read.
bool carry_added_tags(const QString& copy, const QString& fresh)
{
    if (QFileInfo(copy).size() == 0)
        return true;
    connection c(fresh);
    try {
        c.attach("old", QFile::encodeName(copy), copy);
    } catch (const error&) {
        return true;  // not an SQLite file at all: nothing to carry over
    }
    bool read = true;
    try {
        string ddl;
        {
            statement st(c, "SELECT sql FROM old.sqlite_master WHERE type = 'table' AND name = '_hq_tags'");
            if (st.step())
                ddl = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        }
        if (!ddl.empty())
            c.immediate_transaction([&] {
                // The statement SQLite recorded names no schema, so it makes the table in main,
                // with the column order that SELECT * relies on. One transaction keeps a read that
                // fails halfway from leaving part of the tags.
                c.exec(ddl);
                c.exec("INSERT INTO main._hq_tags SELECT * FROM old._hq_tags");
            });
    } catch (const error&) {
        read = false;
    }
    c.clear_cache();
    c.exec("DETACH DATABASE old");
    return read;
}

// Tries x.db, then x-2.db, x-3.db and so on. QFile::copy refuses an existing target, so a second
// repair within the same second needs this.
QString free_name(const QString& base, const QString& ending)
{
    QString f = base + ending;
    for (int n = 2; QFileInfo::exists(f); ++n)
        f = base + QStringLiteral("-%1").arg(n) + ending;
    return f;
}

}  // namespace

long long repair_report::rows() const
{
    long long n = 0;
    for (const table& t : tables)
        n += t.rows;
    return n;
}

// One incomplete entry is enough, the one for _hq_tags included. With nothing to salvage, run
// lists the declared tables as incomplete, even when the file was simply missing.
bool repair_report::complete() const
{
    for (const table& t : tables)
        if (!t.complete)
            return false;
    return true;
}

repair_report database_repair::run(const installation& inst, const QString& database)
{
    repair_report r;
    r.file = inst.database_file(database);
    const QString journal = r.file + QStringLiteral("-journal");
    const bool there = QFileInfo::exists(r.file);
    if (there && record_locks::used_elsewhere(r.file))
        throw error(errc::usage, database, {},
                    QStringLiteral("%1 is in use by a session; the repair runs when no other program or form works on it")
                        .arg(r.file));
    if (there) {
        r.copy = free_name(inst.folder(database) + u'/' + database + QStringLiteral("-damaged-")
                               + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                           QStringLiteral(".db"));
        if (!QFile::copy(r.file, r.copy))
            throw error(errc::io, database, {}, QStringLiteral("cannot keep a copy of %1 as %2; nothing was repaired").arg(r.file, r.copy));
        // SQLite looks for a journal ending in -journal, so under this name it is kept but not
        // applied when the copy is opened.
        if (QFileInfo::exists(journal) && !QFile::copy(journal, r.copy + QStringLiteral(".journal")))
            throw error(errc::io, database, {}, QStringLiteral("cannot keep a copy of %1; nothing was repaired").arg(journal));
    }
    const QString fresh = r.file + QStringLiteral(".repair");
    // Leftovers of a run that stopped early; a stale journal would otherwise be rolled back into
    // the new file.
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    // The installation's own tags first, so that the tables are built with their columns
    // and indexes and the rows carry their maintained values over.
    const bool tags_read = r.copy.isEmpty() || carry_added_tags(r.copy, fresh);
    update_report built;
    inst.update_file(database, fresh, built);
    {
        // The block closes the connection before the check opens the file and the rename moves it.
        connection c(fresh);
        bool salvage = !r.copy.isEmpty() && QFileInfo(r.copy).size() > 0;
        if (salvage) {
            try {
                c.attach("old", QFile::encodeName(r.copy), r.copy);
            } catch (const error&) {
                salvage = false;  // not an SQLite file at all: nothing to carry over
            }
        }
        for (const table_def* def : inst.tables().tables_of(database))
            r.tables.push_back(salvage ? carry_over(c, def->name()) : repair_report::table{def->name(), 0, false});
        if (!tags_read)
            r.tables.push_back(repair_report::table{QStringLiteral("_hq_tags"), 0, false});
        c.clear_cache();
        if (salvage)
            c.exec("DETACH DATABASE old");
    }
    const health_report check = database_health::quick_check(fresh);
    // Thrown before the journal or the damaged file is touched; the .repair file stays until the
    // next run removes it.
    if (!check.sound())
        throw error(errc::damaged, database, {}, QStringLiteral("the repaired file %1 does not pass the check: %2").arg(fresh, check.detail));
    // The damaged file's journal would be played onto the new file.
    QFile::remove(journal);
    // QFile::rename would refuse here, since the damaged file still stands at the target.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(r.file).constData()) != 0)
        throw error(errc::io, database, {}, QStringLiteral("cannot put %1 in the place of %2").arg(fresh, r.file));
    // Comes last, so that a failure in a step above leaves the mark in place and writes stay
    // refused.
    database_health::clear_mark(r.file);
    return r;
}

repair_report database_repair::run(session& s, const QString& database)
{
    const QStringList names = structure_update::tables(s.inst(), database);
    // Held until the return, so that no other session writes between the server copy and the last
    // REINDEX.
    const auto holds = table_hold::take_all(s, names, table_hold::kind::alone);
    repair_report r;
    r.file = QStringLiteral("server:") + database;
    r.copy = QStringLiteral("server:") + structure_update::server_copy(s, database, QStringLiteral("before_repair"));
    session::impl& d = detail::access::of(s);
    const std::string schema = d.database(s.inst(), database).schema;
    for (const QString& t : names) {
        const std::string qualified = schema + "." + connection::quote(t);
        // The schema string carries the quotes it needs inside SQL, while information_schema holds
        // the plain name, so they are stripped: "hqvar" is looked up as hqvar.
        const store::result present = d.st->rows(
            "SELECT count(*) FROM information_schema.tables WHERE table_schema = ? AND table_name = ?",
            {sql_value::text(QByteArray::fromStdString(schema).replace('"', QByteArray())), sql_value::text(t.toLower().toUtf8())});
        if (!present.rows() || present.at(0, 0).i == 0)
            continue;  // a table not made yet
        d.st->exec("REINDEX TABLE " + qualified, t);
        r.tables.push_back({t, d.st->rows("SELECT count(*) FROM " + qualified, {}, t).at(0, 0).i, true});
    }
    return r;
}

}  // namespace db
