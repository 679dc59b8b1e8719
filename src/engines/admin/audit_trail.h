// audit_trail: the audit engine objects of the process (`oVarnak` on NELV_LOG, `oVarnak2` on
// AUDIT_LOG) and the before-commit rule that calls them with the rows of the declared tables a
// transaction wrote. The rule is added to the session rules before the first session is made
// (both programs); it logs while the table's object exists, the installation's switch g_audit
// is on and the object's lLogUpdates is on.
#pragma once

#include <memory>

#include <QString>

#include "engines/admin/varnak.h"
#include "platform/db/db_fwd.h"

namespace engines::admin::audit_trail {

// The rules `base` with the audit trail's rule over every table the program's declarations name.
std::shared_ptr<const db::trigger_set> with_triggers(std::shared_ptr<const db::trigger_set> base);
// Adds the rule to `t` (tests give their own set).
void install(db::trigger_set& t, const QStringList& tables);
// The program's declared tables.
QStringList declared_tables();

// Makes the objects asked for on `s`'s installation (its declarations read and checked);
// an object whose log tables are missing stays absent, the reason in `problem`.
void start(db::session& s, bool varnak, bool varnak2, QString* problem = nullptr);
void stop();
varnak* oVarnak();
varnak* oVarnak2();
// 1 = oVarnak, 2 = oVarnak2.
varnak* object(int which);

}  // namespace engines::admin::audit_trail