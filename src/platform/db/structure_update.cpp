/*
 * Carries out structure updates with copies made beforehand, removes rows marked deleted, and
 * rebuilds indexes, for SQLite files and for a PostgreSQL server. The two stores share most steps
 * and part only in the SQL text and in how a copy is made: a file beside the database, or a schema
 * on the server. Work that changes rows or indexes runs inside a transaction_guard and counts only
 * once commit is reached. Where table holds are taken, they come before the first change and stay
 * in scope to the end of the method.
 */
#include "platform/db/structure_update.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/db/table_hold.h"
#include "platform/db/pkey_numbering.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/internal/table_layout.h"

namespace db {

// An empty database name selects the tables of every database, as run relies on. Names beginning
// with "w_" are left out, so they are neither held by run nor packed or reindexed by reindex.
QStringList structure_update::tables(const installation& inst, const QString& database)
{
    QStringList out;
    for (const QString& dbname : schema::databases())
        if (database.isEmpty() || dbname == database)
        for (const table_def* def : inst.tables().tables_of(dbname))
            if (!def->name().startsWith(QLatin1String("w_")))
                out << def->name();
    return out;
}

// Holds the tables, makes the copies, then updates, in that order, so the copies show the state
// before any change. When the report says nothing changed, the copies are removed again and the
// list comes back empty. If the update throws, the copies stay where they are.
structure_update_result structure_update::run(installation& inst, session& s, const std::function<update_report()>& update)
{
    structure_update_result r;
    // Tables the session itself has open stay usable: its own uses never stand in the way.
    const auto holds = table_hold::take_all(s, tables(inst), table_hold::kind::alone);
    const bool server = store_settings::read(inst.root()).server;
    if (server) {
        try {
            for (const QString& dbname : schema::databases())
                r.copies << QStringLiteral("server:") + server_copy(s, dbname, QStringLiteral("before_update"));
        } catch (...) {
            // Only the schemas already listed need dropping; the one that failed never committed
            // its transaction. mid(7) cuts off "server:", the mark that tells a schema name from a
            // file path in copies.
            for (const QString& c : r.copies)
                drop_server_copy(s, c.mid(7));
            throw;
        }
    } else {
        // Taken once before the loop, so all files copied in one run carry the same stamp.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (const QString& dbname : schema::databases()) {
            const QString file = inst.database_file(dbname);
            // A database whose file does not exist yet has nothing to lose and gets no copy.
            if (!QFileInfo(file).isFile())
                continue;
            const QString copy = QDir(QFileInfo(file).absolutePath()).filePath(dbname + QStringLiteral("-before-update-") + stamp + QStringLiteral(".db"));
            // QFile::copy does not overwrite, so a file already bearing this name has to go first.
            QFile::remove(copy);
            if (!QFile::copy(file, copy))
                throw error(errc::io, dbname, {},
                            QStringLiteral("The copy %1 cannot be written before the update; nothing was changed.")
                                .arg(QDir::toNativeSeparators(copy)));
            r.copies << copy;
        }
    }
    // An empty function object means the ordinary create_or_update of the installation.
    r.report = update ? update() : inst.create_or_update();
    if (!r.report.changed()) {
        for (const QString& c : r.copies)
            if (c.startsWith(QLatin1String("server:")))
                drop_server_copy(s, c.mid(7));
            else
                QFile::remove(c);
        r.copies.clear();
    }
    return r;
}

namespace {

// The rows marked deleted out of each table for good, its pkey numbering going on.
void pack_tables(session& s, const QStringList& names)
{
    session::impl& d = detail::access::of(s);
    for (const QString& t : names) {
        const table_def& def = s.inst().tables().at(t);
        const std::string qualified = d.database(s.inst(), def.database()).schema + "." + connection::quote(t);
        bool numbered = false;
        for (const field_def& f : def.fields())
            numbered = numbered || f.autoinc;
        // Read while the marked rows are still there and handed back after the DELETE, so that the
        // numbering goes on from where it stood before they went. Keep these three steps in this
        // order and in one transaction.
        const long long next = numbered ? pkey_numbering::next_key(s, t) : 0;
        d.st->exec("DELETE FROM " + qualified + " WHERE _del <> 0", t);
        if (numbered)
            pkey_numbering::continue_at(s, t, next);
    }
}

}  // namespace

// Packs and reindexes the named tables as one transaction: either all of them are done or none. It
// takes no table hold itself, unlike reindex.
void structure_update::pack(session& s, const QStringList& tables)
{
    session::impl& d = detail::access::of(s);
    transaction_guard tx(s);
    pack_tables(s, tables);
    // The schema is looked up for each table, because the list may mix tables of several
    // databases.
    for (const QString& t : tables)
        d.st->exec((d.pg ? "REINDEX TABLE " : "REINDEX ") + d.database(s.inst(), s.inst().tables().at(t).database()).schema + "."
                       + connection::quote(t),
                   t);
    tx.commit();
}

// Works on the tables of one database, so a single schema serves for all of them. With pack set,
// the marked rows go first and the indexes are then rebuilt over what is left.
void structure_update::reindex(session& s, const QString& database, bool pack)
{
    const QStringList names = tables(s.inst(), database);
    const auto holds = table_hold::take_all(s, names, table_hold::kind::alone);
    session::impl& d = detail::access::of(s);
    const std::string schema = d.database(s.inst(), database).schema;
    // The catalogue query compares the schema as a string value and needs the bare name, while the
    // SQL statements need the quoted one.
    const std::string raw = connection::unquote(schema);
    QStringList present;
    for (const QString& t : names) {
        const std::string name = "'" + t.toLower().toStdString() + "'";
        const store::result r = d.st->rows(d.pg ? "SELECT count(*) FROM information_schema.tables WHERE table_schema = '" + raw
                                                      + "' AND table_name = " + name
                                                : "SELECT count(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = " + name,
                                           {});
        if (r.rows() && r.at(0, 0).i != 0)
            present << t;  // a table not made yet is passed over
    }
    transaction_guard tx(s);
    if (pack)
        pack_tables(s, present);
    for (const QString& t : present)
        d.st->exec((d.pg ? "REINDEX TABLE " : "REINDEX ") + schema + "." + connection::quote(t), t);
    tx.commit();
    // SQLite refuses VACUUM inside a transaction, so it has to follow the commit. It gives the
    // space of the deleted rows back to the file.
    if (pack && !d.pg)
        d.st->exec("VACUUM " + schema);
}

// The same steps as pack, for one table in a transaction of its own. The table must exist: its
// presence is not looked up as reindex does.
void structure_update::pack_table(session& s, const QString& table)
{
    session::impl& d = detail::access::of(s);
    const QString database = s.inst().tables().at(table).database();
    const std::string qualified = d.database(s.inst(), database).schema + "." + connection::quote(table);
    bool numbered = false;
    for (const field_def& f : s.inst().tables().at(table).fields())
        numbered = numbered || f.autoinc;
    transaction_guard tx(s);
    const long long next = numbered ? pkey_numbering::next_key(s, table) : 0;
    d.st->exec("DELETE FROM " + qualified + " WHERE _del <> 0", table);
    if (numbered)
        pkey_numbering::continue_at(s, table, next);
    d.st->exec((d.pg ? "REINDEX TABLE " : "REINDEX ") + qualified, table);
    tx.commit();
}

// Copies each base table of the database's schema into a new schema and returns that schema's
// name. CREATE TABLE AS brings over columns and rows but no indexes, constraints or defaults, so
// the copy keeps the data and is not a working installation.
QString structure_update::server_copy(session& s, const QString& database, const QString& purpose)
{
    session::impl& d = detail::access::of(s);
    if (!d.pg)
        throw error(errc::usage, database, {}, QStringLiteral("a copy on the server needs the installation on the server"));
    const std::string from = connection::unquote(d.database(s.inst(), database).schema);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // the server's names hold at most 63 bytes: the database's part gives way
    const QString tail = u'_' + purpose + u'_' + stamp;
    // The cut is at 60 rather than 63 to leave room for a number such as "_2" or "_99". With the
    // purpose before_update the tail takes 30 characters, so 30 remain for the schema's name.
    const QString base = (QString::fromStdString(from).left(60 - int(tail.size())) + tail).toLower();
    // a second copy within the same second gets a number of its own
    QString name = base;
    for (int n = 2;; ++n) {
        const store::result taken = d.st->rows("SELECT count(*) FROM information_schema.schemata WHERE schema_name = ?",
                                               {sql_value::text(name.toUtf8())});
        if (!taken.rows() || taken.at(0, 0).i == 0)
            break;
        name = base + u'_' + QString::number(n);
    }
    const std::string to = connection::quote(name);
    const store::result tables = d.st->rows(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = ? AND table_type = 'BASE TABLE' ORDER BY table_name",
        {sql_value::text(QByteArray::fromStdString(from))});
    // PostgreSQL makes schemas and tables within the transaction, so a failure at any table leaves
    // no half-filled copy behind. The commit is inside the try as well, and its failure is
    // reported the same way.
    transaction_guard tx(s);
    try {
        d.st->exec("CREATE SCHEMA " + to);
        for (size_t i = 0; i < tables.rows(); ++i) {
            const std::string t = connection::quote(QString::fromUtf8(tables.at(i, 0).t));
            d.st->exec("CREATE TABLE " + to + "." + t + " AS TABLE " + connection::quote(QString::fromStdString(from)) + "." + t);
        }
        tx.commit();
    } catch (const error& e) {
        throw error(errc::io, database, {},
                    QStringLiteral("The copy %1 cannot be made on the server; nothing was changed: %2").arg(name, e.cause()));
    }
    return name;
}

// Does nothing when the installation is on SQLite, and nothing for a schema that is already gone.
// CASCADE takes the copied tables along with it.
void structure_update::drop_server_copy(session& s, const QString& copy_schema)
{
    session::impl& d = detail::access::of(s);
    if (d.pg)
        d.st->exec("DROP SCHEMA IF EXISTS " + connection::quote(copy_schema) + " CASCADE");
}

// Drops and makes anew the indexes of one tag, declared or added. The tag is looked up without
// regard to case or outer blanks, and an unknown one is refused before a hold is taken or anything
// is dropped.
void structure_update::remake_tag(session& s, const QString& table, const QString& tag)
{
    const table_def& decl = s.inst().tables().at(table);
    const table_layout L(installation::with_added_tags(decl, s.inst().added_tags(decl.name())), s.settings().code_page);
    const int p = L.plan_index(tag.trimmed().toLower());
    if (p < 0)
        throw error(errc::schema, decl.name(), tag, QStringLiteral("the table has no tag of this name"));
    const auto holds = table_hold::take_all(s, {decl.name()}, table_hold::kind::alone);
    session::impl& d = detail::access::of(s);
    const std::string schema = d.database(s.inst(), decl.database()).schema;
    const std::string qualified = schema + "." + connection::quote(decl.name());
    // SQLite names the schema on the index and the bare table after ON; the server puts an
    // index into its table's schema
    const std::string on = d.pg ? qualified : connection::quote(decl.name());
    const store_dialect dialect = d.st->dialect();
    // A tag can have two indexes: for table s_reser_d and a tag nr they are s_reser_d__nr and
    // s_reser_d__nr__u. Both are dropped, whichever of them exist, before either is made again.
    const QString index = decl.name() + QStringLiteral("__") + L.plans()[size_t(p)].tag().name;
    transaction_guard tx(s);
    d.st->exec("DROP INDEX IF EXISTS " + schema + "." + connection::quote(index), decl.name());
    d.st->exec("DROP INDEX IF EXISTS " + schema + "." + connection::quote(index + QStringLiteral("__u")), decl.name());
    // An empty text means the tag needs no index of this kind, and then none is made.
    if (const std::string ddl = L.index_ddl(p, schema, on, dialect); !ddl.empty())
        d.st->exec(ddl, decl.name());
    if (const std::string ddl = L.unique_ddl(p, schema, on, dialect); !ddl.empty()) {
        try {
            d.st->exec(ddl, decl.name());
        } catch (const error& e) {
            // Leaves without reaching the commit, so the dropping above does not count either.
            throw error(errc::unique, decl.name(), {},
                        QStringLiteral("tag %1 is unique but stored rows repeat a key: %2").arg(L.plans()[size_t(p)].tag().name, e.cause()));
        }
    }
    tx.commit();
}

}  // namespace db
