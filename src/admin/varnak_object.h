// varnak_object: the change log objects `oVarnak` and `oVarnak2` as the command window's
// statements reach them: the engine's operations by their names, working in the window's
// session, and its dialogs (the log viewer, the restore and the archive dialog), which no
// menu entry opens.
#pragma once

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/expr/exposed_object.h"

namespace admin {

// The object of log 1 (oVarnak) or 2 (oVarnak2); its methods find the engine when they run
// and refuse when it is absent.
expr::exposed_ptr varnak_object(int log, db::session& s);

// The command window's statements into the trail: one row of the audit log each.
void record_command(db::session& s, const QString& statement);

}  // namespace admin
