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

namespace db {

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

structure_update_result structure_update::run(installation& inst, session& s, const std::function<update_report()>& update)
{
    structure_update_result r;
    // Tables the session itself has open stay usable: its own uses never stand in the way.
    const auto holds = table_hold::take_all(s, tables(inst), table_hold::kind::alone);
    const bool server = store_settings::read(inst.root()).server;
    if (!server) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (const QString& dbname : schema::databases()) {
            const QString file = inst.database_file(dbname);
            if (!QFileInfo(file).isFile())
                continue;
            const QString copy = QDir(QFileInfo(file).absolutePath()).filePath(dbname + QStringLiteral("-before-update-") + stamp + QStringLiteral(".db"));
            QFile::remove(copy);
            if (!QFile::copy(file, copy))
                throw error(errc::io, dbname, {},
                            QStringLiteral("The copy %1 cannot be written before the update; nothing was changed.")
                                .arg(QDir::toNativeSeparators(copy)));
            r.copies << copy;
        }
    }
    r.report = update ? update() : inst.create_or_update();
    if (!r.report.changed()) {
        for (const QString& c : r.copies)
            QFile::remove(c);
        r.copies.clear();
    }
    return r;
}

void structure_update::reindex(session& s, const QString& database, bool pack)
{
    const QStringList names = tables(s.inst(), database);
    const auto holds = table_hold::take_all(s, names, table_hold::kind::alone);
    session::impl& d = detail::access::of(s);
    const std::string schema = d.database(s.inst(), database).schema;
    std::string raw = schema;
    if (raw.size() >= 2 && raw.front() == '"')
        raw = raw.substr(1, raw.size() - 2);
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
    for (const QString& t : present) {
        const std::string qualified = schema + "." + connection::quote(t);
        if (pack) {
            bool numbered = false;
            for (const field_def& f : s.inst().tables().at(t).fields())
                numbered = numbered || f.autoinc;
            const long long next = numbered ? pkey_numbering::next_key(s, t) : 0;
            d.st->exec("DELETE FROM " + qualified + " WHERE _del <> 0", t);
            if (numbered)
                pkey_numbering::continue_at(s, t, next);
        }
        d.st->exec((d.pg ? "REINDEX TABLE " : "REINDEX ") + qualified, t);
    }
    tx.commit();
    if (pack && !d.pg)
        d.st->exec("VACUUM " + schema);
}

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

}  // namespace db
