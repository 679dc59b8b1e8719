// What the quick reservation hands over to the new reservation it makes: the values of its
// row, which the reservation form enters on its own pages box by box, in the order and with
// the checks a clerk's typing has (s_reser_quick.cpp).
#pragma once

#include <array>
#include <optional>

#include <QString>

#include "platform/xbase/value.h"

namespace reservation {

struct quick_entry {
    // --- the stay page
    xbase::value regcode, guest, arrival, departure;
    int guests = 0;
    // A hotel booking: the persons go into the number alone.
    bool hotel = false;
    // A hostel booking: 1 one group, 2 and 3 the first and the second group of a split stay.
    int gender = 0;
    // Hostel beds booked by category: the number goes with the groups, and the guests' room
    // type is set before the groups.
    bool beds_by_category = false;
    std::optional<QString> guest_rtype;
    std::optional<xbase::value> inclusive;  // none leaves the box as it is
    // --- the customer page
    xbase::value match1, match2;
    std::array<xbase::value, 4> user_fields;                // ruser01, ruser04, ruser05, ruser06
    std::array<std::optional<xbase::value>, 7> children;  // none leaves the count as it is
    // --- the rooms page's flags
    xbase::value private_room, mix;
    // --- the billing page
    xbase::value guestcode, nation2;
};

}  // namespace reservation
