// The database maintenance's actions on one database ("hqvar", "hqfix", "hqshared"), without
// a window: rebuild the indexes of its tables, repair its file (db::database_repair), or
// bring the installation to its declarations when they differ (db::structure_update). Each
// needs the tables alone: one another workstation holds gives the table layer's refusal.
#pragma once

#include <memory>

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::admin {

class rebuild {
public:
    enum class action { reindex, repair, update };
    // The outcome told to the user: empty when the action was done (or had nothing to do).
    static QString run(action a, const QString& database, const std::shared_ptr<db::installation>& inst, db::session& s);
    // The security level the maintenance needs.
    static bool allowed(const QString& seclevel);
};

}  // namespace engines::admin
