// The store's numbering of a table's record key `pkey` (the field declared by "pkey"),
// switched off and on for a list of tables. On (as every table starts), a new row's pkey
// follows the table's record numbers, continuing above the highest key the table held when
// numbering was last switched on. Off, a key a writer gives is stored as it stands and a
// row without one (0) still gets the highest key + 1, so nothing written meanwhile lacks a
// key or repeats one. The state is kept per table in the store, so every program of the
// installation numbers alike, on the files and on the server.
//
// A switch holds every listed table alone (table_hold): a table another program has open
// refuses the whole switch with table_hold's message before any table is switched.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace db {

class pkey_numbering {
public:
    static void switch_off(session& s, const QStringList& tables);
    // The next key of each table becomes one above its highest pkey, deleted rows included
    // (1 for an empty table).
    static void switch_on(session& s, const QStringList& tables);
    static bool is_on(session& s, const QString& table);
    // The key the next new row gets while numbering is on, or max + 1 while it is off.
    static long long next_key(session& s, const QString& table);
    // While numbering is on, makes `next` the table's next key (a pack that removed the rows
    // with the highest record numbers keeps the keys given so far unused). In the caller's
    // transaction; the caller holds the table alone.
    static void continue_at(session& s, const QString& table, long long next);
};

}  // namespace db
