// The names every piece of configuration text reads besides its own: the program's globals
// (`g_...`, read-only) and the fields of a data session's cursors (`alias.field`, and a bare
// field of the selected cursor; read-only). Field rules, defaults and document automation
// scripts add these to their contexts.
#pragma once

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/expr/binding.h"

namespace framework {

// The globals of `state` (held by reference, read at every use: `state` outlives the
// resolver's context); without an argument the program's own.
expr::resolver globals_resolver(const globals& state);
expr::resolver globals_resolver();
// Fields are looked up at every read, so they follow the current record and a cursor
// reopened under the same alias; the session must outlive the resolver's context.
expr::resolver fields_resolver(db::session& s);

}  // namespace framework
