// croom_master_check: the rule of the conference rooms that every writer's save meets inside
// its write transaction (a before-commit rule of the session rules), so that a booking
// another workstation stored meanwhile is seen: a conference room that bookings name is not
// deleted and keeps its code.
#pragma once

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

namespace engines::availability {

class croom_master_check {
public:
    static const QString rule_name;
    static void install(db::trigger_set& rules);
    // Throws db::error (refused) naming the room and a reservation that books it.
    static void verify(const db::commit_event& ev);
    // The number of a reservation that books `croom` (as stored), "?" for a booking without
    // its head; empty when no booking names the room.
    static QString booked_by(db::session& s, const framework::house_key& house, const QString& croom);
    // The same for the row a cursor of s_croom stands on; empty off a stored row.
    static QString booked_by(db::session& s, const db::cursor& croom_row);
};

}  // namespace engines::availability
