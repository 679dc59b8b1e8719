// The forms of this library, made known to the form registry: the configuration editors,
// the general settings, the user editor, the customisation packages and the house form; and
// the house picker every form's house button asks.
#pragma once

#include "framework/framework_fwd.h"

namespace config {

// `replication` is the user mirror the user editor pushes its changes to (none without a
// server connection).
void register_forms(framework::user_replication* replication = nullptr);

}  // namespace config
