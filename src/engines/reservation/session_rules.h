// session_rules: the engines' rules that every data session of the programs carries
// (framework::set_session_rules), so that no writer's save skips them: the room-booking
// check, the rules of rooms and closing periods, the guest number of every guest row, and who may
// change the synchronisation's notification commands.
#pragma once

#include <memory>

#include "platform/db/db_fwd.h"

namespace engines::reservation {

// One set for the process, made at the first call.
std::shared_ptr<const db::trigger_set> session_rules();

}  // namespace engines::reservation
