// room_master_check: the rules of the rooms and closing periods that every writer's save
// meets, inside its write transaction (a before-commit rule of the session rules), so a
// booking another workstation stored meanwhile is seen:
// - a room with room bookings keeps its room type and is not deleted;
// - a closing period does not end before it starts.
#pragma once

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

namespace db {
class row_image;
}

namespace engines::availability {

class room_master_check {
public:
    static const QString rule_name;
    static void install(db::trigger_set& rules);
    // Throws db::error (refused) naming the room and a reservation that books it.
    static void verify(const db::commit_event& ev);
    // The number of a reservation that books `room` (as stored, right-aligned), "?" for a
    // booking without its head; empty when no booking names the room.
    static QString booked_by(db::session& s, const framework::house_key& house, const QString& room);
    // The same for any booking table that names a master row of the house by `field`
    // (room bookings by room, conference-room bookings by conference room).
    static QString booked_by(db::session& s, const QString& bookings, const QString& field, const framework::house_key& house, const QString& code);
    // The same for the room row a cursor of s_room stands on; empty off a stored row.
    static QString booked_by(db::session& s, const db::cursor& room_row);
    // The same for the master row a cursor stands on, by its house and its `field`.
    static QString booked_by(db::session& s, const QString& bookings, const QString& field, const db::cursor& master);
};

}  // namespace engines::availability
