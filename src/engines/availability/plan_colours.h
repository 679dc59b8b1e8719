// plan_colours: the colours a reservation or allotment is painted in on the plans and the
// lists. Stored as red + 256 x green + 65536 x blue each; both 0 is no colour, which the
// grids paint as their own rows, black on white, never black on black.
#pragma once

namespace engines::availability {

struct plan_colours {
    static constexpr long long white = 16777215, black = 0;
    long long back = white, fore = black;
};

inline plan_colours shown_colours(long long back, long long fore)
{
    if (back == 0 && fore == 0)
        return {};
    return {back, fore};
}

}  // namespace engines::availability
