// The rules every data session of the process carries. The programs install theirs once at
// start (framework::set_session_rules, the engines' table triggers and before-commit rules);
// from then on every session meets them in its saves without asking: a form's, an engine's,
// one opened the plain way (`db::session s(inst)`), one for a report. A session's options
// name another trigger set only where a test wants its own; `none()` is the set a session
// asks for by name to carry no rule at all.
#pragma once

#include <memory>

#include "platform/db/db_fwd.h"

namespace db {

namespace process_rules {

void set(std::shared_ptr<const trigger_set> rules);
// Null while the process installed none.
std::shared_ptr<const trigger_set> get();
// A trigger set without a rule.
std::shared_ptr<const trigger_set> none();

}  // namespace process_rules

}  // namespace db
