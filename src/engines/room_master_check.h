// room_master_check: the rules of the rooms and closing periods that every writer's save
// meets, inside its write transaction (a before-commit rule of the session rules), so a
// booking another workstation stored meanwhile is seen:
// - a room with room bookings keeps its room type and is not deleted;
// - a closing period does not end before it starts.
#pragma once

#include <QString>

namespace db {
class trigger_set;
struct commit_event;
}

namespace engines {

class room_master_check {
public:
    static const QString rule_name;
    static void install(db::trigger_set& rules);
    // Throws db::error (refused) naming the room and a reservation that books it.
    static void verify(const db::commit_event& ev);
};

}  // namespace engines
