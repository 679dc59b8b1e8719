/*
 * Loads the table declarations and SQL scripts of an installation from its folder and finds them
 * again by name. load_folder passes what it reads to add and add_script, which replace an entry of
 * the same name in place. index_ maps lower-case names to places in tables_. The pointers handed
 * out point into the vectors, so a later add or add_script can leave them dangling.
 */
#include "platform/db/schema.h"

#include <QDir>
#include <QFile>

#include "platform/db/error.h"

namespace db {

const QStringList& schema::databases()
{
    static const QStringList names{QStringLiteral("hqfix"), QStringLiteral("hqvar"), QStringLiteral("hqshared")};
    return names;
}

schema schema::load_folder(const QString& folder)
{
    schema s;
    for (const QString& dbname : databases()) {
        QDir dir(folder + u'/' + dbname);
        if (!dir.exists())
            continue;
        const QStringList files = dir.entryList({QStringLiteral("*.tbl")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                throw error(errc::io, f, {}, QStringLiteral("cannot read ") + file.fileName());
            QString text = QString::fromUtf8(file.readAll());
            table_def t = table_def::parse(text, dbname, dbname + u'/' + f);
            // Has to come before add, which would silently replace the first table. `s` gathers
            // all databases, so the same name in two of them is refused as well.
            if (s.find(t.name()))
                throw error(errc::schema, t.name(), {}, QStringLiteral("table declared twice (%1)").arg(f));
            s.add(std::move(t));
        }
        // The listing does not go into subfolders, so the two sets of scripts stay apart; a
        // missing postgresql folder just gives no files.
        for (const bool server : {false, true}) {
            const QDir sd(server ? dir.filePath(QStringLiteral("postgresql")) : dir.path());
            for (const QString& f : sd.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
                QFile file(sd.filePath(f));
                if (!file.open(QIODevice::ReadOnly))
                    throw error(errc::io, f, {}, QStringLiteral("cannot read ") + file.fileName());
                s.add_script({dbname, f, QString::fromUtf8(file.readAll()), server});
            }
        }
    }
    return s;
}

void schema::add_script(script sc)
{
    // Names are compared with their case here, unlike table names. A replaced script keeps its
    // place and so its turn in the running order.
    for (script& existing : scripts_)
        if (existing.database == sc.database && existing.name == sc.name && existing.server == sc.server) {
            existing = std::move(sc);
            return;
        }
    scripts_.push_back(std::move(sc));
}

std::vector<const schema::script*> schema::scripts_of(const QString& database, bool server) const
{
    std::vector<const script*> out;
    for (const script& sc : scripts_)
        if (sc.database == database && sc.server == server)
            out.push_back(&sc);
    return out;
}

void schema::add(table_def t)
{
    const QString name = t.name().toLower();
    if (const auto it = index_.constFind(name); it != index_.constEnd()) {
        // The table keeps its place, so index_ needs no change.
        tables_[*it] = std::move(t);
        return;
    }
    // The size before push_back is the place the new table gets: the first is 0.
    index_.insert(name, tables_.size());
    tables_.push_back(std::move(t));
}

const table_def* schema::find(const QString& table) const
{
    // A name already in lower case is found without making a lowered copy; "Orders" misses here
    // and is found as "orders" by the second look.
    auto it = index_.constFind(table);
    if (it == index_.constEnd())
        it = index_.constFind(table.toLower());
    return it == index_.constEnd() ? nullptr : &tables_[*it];
}

const table_def& schema::at(const QString& table) const
{
    if (const table_def* t = find(table))
        return *t;
    throw error(errc::not_found, table, {}, QStringLiteral("no such table in the schema"));
}

std::vector<const table_def*> schema::tables_of(const QString& database) const
{
    std::vector<const table_def*> out;
    for (const table_def& t : tables_)
        if (t.database() == database)
            out.push_back(&t);
    return out;
}

}  // namespace db
