/*
 * Builds the one set of save rules that callers share, installing each rule class into it in turn.
 */
#include "engines/session_rules.h"

#include "engines/croom_master_check.h"
#include "engines/guest_number_rule.h"
#include "engines/price_plan.h"
#include "engines/room_booking_check.h"
#include "engines/room_master_check.h"
#include "platform/db/trigger_set.h"

namespace engines {

std::shared_ptr<const db::trigger_set> session_rules()
{
    // Built at the first call and const from then on, so callers cannot add rules to it.
    static const std::shared_ptr<const db::trigger_set> rules = [] {
        auto t = std::make_shared<db::trigger_set>();
        room_booking_check::install(*t);
        room_master_check::install(*t);
        croom_master_check::install(*t);
        guest_number_rule::install(*t);
        price_plan::install(*t);
        return t;
    }();
    return rules;
}

}  // namespace engines
