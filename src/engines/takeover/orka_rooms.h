// The room and meeting-room steps of the Orka migration: the house's rooms (s_room) and
// meeting rooms (s_croom) replaced by those of the room file 0101, each master held
// exclusively for its step; and the slot marks of a meeting-room booking of a day.
#pragma once

#include <QString>

#include "engines/takeover/orka_text.h"

namespace takeover {

class orka_context;

class orka_rooms {
public:
    static void rooms(orka_context& c);
    static void crooms(orka_context& c);
    // The slot flags own01 .. own10 after a booking from `start` to `end` was added to
    // `flags` (ten characters, " " free, "B" booked).
    static QString mark_slots(const QString& flags, QStringView start, QStringView end);
};

}  // namespace takeover
