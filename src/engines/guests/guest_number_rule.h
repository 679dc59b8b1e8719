// guest_number_rule: no guest row is stored without its number. Every writer of the guest
// file (the guest form, the booking import, a merge, an exchange) passes the session rules,
// so a blank number drawn from nowhere is refused at the save, whoever saves. A special
// price (s_guest_p) and a reference link (s_guest_a) are refused without their owner the
// same way.
#pragma once

#include "platform/db/db_fwd.h"

namespace engines::guests::guest_number_rule {

void install(db::trigger_set& t);

}  // namespace engines::guests::guest_number_rule
