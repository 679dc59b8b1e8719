// roombedchild: what a day cell of the bed plan does with a booked day. A click runs the
// user's default action on the reservation; a right click opens the reservation menu with
// the split of the path at that day and its merge with the path before, both made by a
// hidden reservation form. Free days go to the quick reservation and the room gender
// dialog (a_calendar06, plan_forms).
#pragma once

#include <QString>

#include "engines/room_matrix.h"

namespace plan {

class a_calendar;
class a_calendar06;

class roombedchild {
public:
    // The default action (g_reseredit) on the booking of `row` on `day`.
    static void click(a_calendar06& grid, const engines::room_matrix::row& row, int day);
    // The reservation menu on the booking of `row` on `day`, split and merge carried out.
    static void right_click(a_calendar06& grid, const engines::room_matrix::row& row, int day);

    // The path stored at `position` of reservation `ident` of the house, as the menu needs it.
    struct path_info {
        bool found = false;
        xbase::date arrival, departure;   // date parts
        int nights = 0;
        int count = 0;                    // paths of the reservation
    };
    static path_info read_path(a_calendar& host, const QString& ident, int position);
    // The earlier path of the reservation the path at `position` can be merged into (same
    // persons, split flag, board type and, split, the same groups; it leaves on the path's
    // arrival day), 0 when none.
    static int testmerge(a_calendar& host, const QString& ident, int position);
};

}  // namespace plan
