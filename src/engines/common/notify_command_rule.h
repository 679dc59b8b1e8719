// notify_command_rule: the commands of code list "in_msg", which the synchronisation run
// executes (in the evaluator's sandbox) when bookings arrive or warnings are left, are
// changed only by a user of security level 30 or higher: a row of c_code of that list is
// added, changed or deleted by such a user alone, whichever editor or import writes it.
#pragma once

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::common::notify_command_rule {

inline QString list() { return QStringLiteral("in_msg"); }
// Whether the signed-on user (g_seclevel) may change the list.
bool allowed(const QString& seclevel);
void install(db::trigger_set& t);

}  // namespace engines::common::notify_command_rule
