// plan_free_colours: the colours the room plans give free days before they are drawn. Free
// beds take the colour of their room's gender that day (the genders of the room's rows
// merged, one pass per room), or the rooms alternate in bands.
#pragma once

#include <array>
#include <vector>

#include "engines/availability/room_matrix.h"

namespace engines::availability {

// The room's day gender (0..6) after a row's gender code (0..8) joined it.
using gender_merge = std::array<std::array<int, 9>, 7>;
// The band colour of every second room.
inline constexpr long long band_colour = 14286815;

// Rows in room order: each room's days whose merged gender has a colour in `colours`
// (indexed by the merged gender, 0 = none) give that colour to the room's white cells.
// Days at or beyond `days` are left.
void colour_free_by_gender(std::vector<room_matrix::row>& rows, int days, const gender_merge& merge,
                           const std::array<long long, 7>& colours);

// Rows in the order shown: the band sign changes at every new room (the first room gets -1,
// kept in `band`), and white or band cells take the band colour on +1 and white on -1.
void colour_room_bands(const std::vector<room_matrix::row*>& rows, int days);

}  // namespace engines::availability
