/*
 * Gathers the trigger rules of several engines into one shared set by letting each of them install
 * itself into it.
 */
#include "engines/reservation/session_rules.h"

#include "engines/availability/croom_master_check.h"
#include "engines/availability/room_booking_check.h"
#include "engines/availability/room_master_check.h"
#include "engines/calendars/price_plan.h"
#include "engines/common/notify_command_rule.h"
#include "engines/guests/guest_number_rule.h"
#include "platform/db/trigger_set.h"

namespace engines::reservation {

std::shared_ptr<const db::trigger_set> session_rules()
{
    // The initialiser of a local static runs once, even with concurrent first calls. Callers share
    // the set through a pointer to const, so rules are added here, before it is returned.
    static const std::shared_ptr<const db::trigger_set> rules = [] {
        auto t = std::make_shared<db::trigger_set>();
        availability::room_booking_check::install(*t);
        availability::room_master_check::install(*t);
        availability::croom_master_check::install(*t);
        engines::guests::guest_number_rule::install(*t);
        calendars::price_plan::install(*t);
        common::notify_command_rule::install(*t);
        return t;
    }();
    return rules;
}

}  // namespace engines::reservation
