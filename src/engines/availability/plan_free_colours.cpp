/*
 * Paints free cells of the bed plan in place, by the genders met in a room or in alternating bands
 * per room. Both functions take neighbouring rows of one room as a group, so a room's rows must
 * stand together. The gender colouring touches only white cells and so belongs before the banding.
 */
#include "engines/availability/plan_free_colours.h"

#include <algorithm>

namespace engines::availability {

void colour_free_by_gender(std::vector<room_matrix::row>& rows, int days, const gender_merge& merge,
                           const std::array<long long, 7>& colours)
{
    days = std::clamp(days, 0, room_matrix::max_days);
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        std::array<int, room_matrix::max_days> g;
        // Each day's fold starts at state 4, and every row of the room moves it on through merge.
        g.fill(4);
        for (; j < rows.size() && rows[j].room == rows[i].room; ++j)
            for (int n = 0; n < days; ++n) {
                const int c = std::clamp(rows[j].days[size_t(n)].sex, 0, 8);
                g[size_t(n)] = merge[size_t(std::clamp(g[size_t(n)], 0, 6))][size_t(c)];
            }
        for (int n = 0; n < days; ++n) {
            const long long c = colours[size_t(std::clamp(g[size_t(n)], 0, 6))];
            // Colour 0 leaves the day as it is.
            if (c != 0)
                for (size_t k = i; k < j; ++k)
                    if (rows[k].days[size_t(n)].bgcolor == room_matrix::white)
                        rows[k].days[size_t(n)].bgcolor = c;
        }
        i = j;
    }
}

void colour_room_bands(const std::vector<room_matrix::row*>& rows, int days)
{
    days = std::clamp(days, 0, room_matrix::max_days);
    int flag = 1;
    const QString* last = nullptr;
    for (room_matrix::row* r : rows) {
        // The first row flips the flag to -1, so the first room stays white and the second is
        // banded.
        if (!last || r->room != *last)
            flag = -flag;
        last = &r->room;
        r->band = flag;
        for (int n = 0; n < days; ++n) {
            long long& c = r->days[size_t(n)].bgcolor;
            // Cells already banded are taken too, so another call after the rows changed lays the
            // bands anew.
            if (c == room_matrix::white || c == band_colour)
                c = flag == 1 ? band_colour : room_matrix::white;
        }
    }
}

}  // namespace engines::availability
