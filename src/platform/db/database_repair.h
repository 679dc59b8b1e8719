// The administrator's repair of a damaged database file (called by the data
// administration forms): a copy of the damaged file is kept, a new file is built from the
// schema and the tags the installation adds to it, and every row that can still be read is
// carried over.
#pragma once

#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"

namespace db {

struct repair_report {
    QString file;    // the repaired file
    QString copy;    // the damaged file as it was (empty when there was none)
    struct table {
        QString name;
        long long rows = 0;     // rows carried over
        bool complete = true;   // false when damage kept some rows from being read
    };
    // The declared tables of the database; then "_hq_tags" (incomplete) when damage kept the
    // installation's own tags from being read: the tables are then built without them.
    std::vector<table> tables;
    long long rows() const;
    bool complete() const;
};

class database_repair {
public:
    // Repairs `database` ("hqvar" ...) of `inst`. The copy is <folder>/<database>-damaged-
    // <yyyyMMdd-HHmmss>.db (its journal, if any, beside it as .journal); then a new file is
    // built beside the damaged one, filled with the rows the copy still gives, checked, and
    // put in its place; the damage mark goes. Refused (errc::usage) while any session of
    // this or another program uses the file. Throws db::error.
    static repair_report run(const installation& inst, const QString& database);
    // The same for an installation on the server, through a session of it: every table of
    // the database held alone (table_hold's refusal, before anything is done), a dated copy
    // of its tables kept on the server (structure_update::server_copy, "before_repair"; its
    // schema in `copy` as "server:<schema>"), then every index of every table built again
    // from the rows (REINDEX), which is where the server's data can go wrong without the
    // server noticing. The rows stay as they are; `tables` counts them.
    static repair_report run(session& s, const QString& database);
};

}  // namespace db
