// The administrator's structure update: every table of the installation brought to its
// declaration (installation::create_or_update: fields added or widened, tags rebuilt, rows,
// record numbers and so their order, deleted marks, pkey values and the numbering's next
// keys kept, one transaction per database), after a dated copy of each database file, while
// every table is held alone (table_hold), so no other workstation has one open.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/db/installation.h"

namespace db {

struct structure_update_result {
    update_report report;
    // The dated copies kept (none when nothing changed): files, or on the server
    // "server:<schema>" for the schema that holds the copy of a database's tables.
    QStringList copies;
};

class structure_update {
public:
    // `s` is a session of `inst` (its holds are taken there and let go at the end). A table
    // another program has open refuses the update before anything is copied or written
    // (errc::locked, table_hold's message). The copy is <folder>/<database>-before-update-
    // <yyyyMMdd-HHmmss>.db; it is removed again when the update changed nothing. Throws
    // db::error; a failed update leaves the databases as they were (each in its transaction).
    // On the server the copy is a schema of the server's database beside the database's own
    // (`server_copy`), dropped again when the update changed nothing.
    // `update` runs the update itself (default inst.create_or_update(); the data layer's
    // prepare seeds the tables it creates).
    static structure_update_result run(installation& inst, session& s, const std::function<update_report()>& update = {});
    // Every stored table of the installation (of one database when named), for the holds.
    static QStringList tables(const installation& inst, const QString& database = {});
    // Rebuilds every index of the tables of `database` while they are held alone (the
    // same refusal as run's). With `pack` the rows marked deleted are removed first, in one
    // transaction, and the file is compacted after it (on the files); a table whose pkey
    // the store numbers goes on with the next key it had. Without it rows and record numbers
    // stay as they are.
    static void reindex(session& s, const QString& database, bool pack = false);
    // PACK of one table that the caller holds exclusively (table_hold): its rows marked
    // deleted, of every house, removed for good and its indexes rebuilt, in one transaction;
    // a numbered pkey goes on with the next key it had.
    static void pack_table(session& s, const QString& table);
    // Makes the indexes of one declared tag of `table` anew (its order and, for a unique
    // tag, its unique form) while the table is held alone (the same refusal as run's), in
    // one transaction: a store that lost them (data brought over from an older release)
    // gets them back. A unique tag over keys the stored rows repeat is refused
    // (errc::unique) and the indexes stay as they were.
    static void remake_tag(session& s, const QString& table, const QString& tag);
    // On the server: a copy of every table of `database` (rows as stored, the store's own
    // tables with them) into the new schema <schema>_<purpose>_<yyyyMMdd_HHmmss> of the same
    // server database, in one transaction; returns that schema's name. The caller holds the
    // tables. Throws db::error (the partial copy gone). `drop_server_copy` removes one.
    static QString server_copy(session& s, const QString& database, const QString& purpose);
    static void drop_server_copy(session& s, const QString& copy_schema);
    // Packs stored tables the caller holds alone or exclusively: the rows marked deleted
    // removed for good (a table whose pkey the store numbers goes on with the next key it
    // had) and the table's indexes rebuilt, all in one transaction (the caller's when one is
    // open). The file is not compacted: other sessions may have the database open.
    static void pack(session& s, const QStringList& tables);
};

}  // namespace db
