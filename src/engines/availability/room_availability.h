// room_availability: the room list of the room plan's hosts. For the nights of a window (a
// first day and up to 31 nights) one row per room of the house valid for the whole window,
// and per room booked in it although not valid (marked invalid): the beds free on every
// night (the beds less the most booked on one night, 0 while the house is closed), whether
// an allotment of the window's holder or of another holder holds it, the gender state the
// bookings give it, and the reservations in it. Read from the stored rooms, closing periods,
// day rows and room bookings.
#pragma once

#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class room_availability {
public:
    struct room_row {
        QString building, floor, corridor, room, rtype, des_rtype, supply, des_supply, sanitary, descript;
        long long bgcolorr = 0;
        int bed = 0, sparebed = 0, freemax = 0, compare = 0, free = 0;
        bool invalid = false, q_own = false, q_other = false;
        int sex = 4;  // 4 none, 1 male, 2 female, 3 mixed, 5 male mixing allowed, 6 female mixing allowed
        QString booked;
        // The free beds shown: free + spare beds; for an invalid room at most 0.
        int shown_free() const { return invalid ? std::min(0, free + sparebed) : free + sparebed; }
    };

    // `now` is the workstation's calendar date-time (release of allotment days).
    static std::vector<room_row> rooms(db::session& s, nelv* n, const framework::house_key& house,
                                       const xbase::date& first, int nights, const QString& guest_r,
                                       const xbase::date& today, int hour);

    // The room's gender state after a booking of code `sex` ("1" male, "2" female, "3"
    // mixed) that may allow mixing; a room without beds returns to "none" after a merge.
    static int merge_sex(int state, int sex, bool mix, int beds);

    // The orders of the list: "building", "room", "bed", "free".
    static void sort(std::vector<room_row>& rows, const QString& order);
    // Whether room `a` comes before `b` in the order.
    static bool less(const room_row& a, const room_row& b, const QString& order);

    // The rooms of `house` by number, with their type and place, as a cursor shows
    // their fields; and the room types they have, each once, in order.
    struct room_entry {
        QString room, rtype, building, floor, corridor, descript;
    };
    static std::vector<room_entry> room_entries(db::session& s, const framework::house_key& house);
    static std::vector<QString> room_types(db::session& s, const framework::house_key& house);

    // The note the room master holds for `room` of `house` (rotext; empty when the
    // room is not stored).
    static QString note(db::session& s, const framework::house_key& house, const QString& room);
    // The values `field` (a field name of s_room written in the code) takes among the rooms of
    // `house`, whatever their validity, in order (an empty text for none).
    static std::vector<QString> distinct_values(db::session& s, const framework::house_key& house, const char* field);
};

}  // namespace engines::availability
