// The counts from the store's per-night totals instead of a walk over every day row. The
// totals hold the sums of the stored bookings; the guest groups whose netting the sums
// cannot give (an allotment holder's night, the caller's own guest, the left-out stay
// segment, a left-out reservation type) are counted again from their rows. Serves only
// while the caller's s_reser_d has no unsaved rows.
#pragma once

#include <vector>

#include <QString>

#include "engines/fb_day_walk.h"
#include "platform/xbase/date.h"

namespace db { class cursor; class session; }

namespace engines {

class fb_totals {
public:
    // One guest group (a guest number on one night) counted from its rows.
    struct group_key {
        int night = 0;
        QString guest_r;
    };
    // What the groups are picked by, besides every night that holds an allotment row.
    struct picks {
        QString own;             // every night of this guest number (padded 10); empty = none
        QString skip_ident;      // the left-out segment (position 0 = none)
        int skip_position = 0;
        QString skip_regcode;    // rows of this reservation type (padded 2); empty = none
    };

    // True when the totals can stand for the rows of `days`.
    static bool usable(db::session& s, const db::cursor& days);

    // Subtracts the stored bookings (extra bookings included) of the window from `free`
    // (nights x cols, in units): column t < types the units of type t + 1, column
    // `beds_col` (when >= 0) the beds.
    static void subtract(db::session& s, const fb_day_walk::options& w, int nights, int types, int beds_col, int cols,
                         std::vector<long long>& free);

    // The groups to count from rows, in night and guest order.
    static std::vector<group_key> groups(db::session& s, const fb_day_walk::options& w, const picks& p);
};

}  // namespace engines
