// roombedchild: what a day cell of the bed plan does with a booked day. A click runs the
// user's default action on the reservation; a right click opens the reservation menu with
// the split of the path at that day and its merge with the path before, both made by a
// hidden reservation form. Free days go to the quick reservation and the room gender
// dialog (a_calendar06, plan_forms).
#pragma once

#include <functional>

#include <QString>

#include "engines/availability/room_matrix.h"
#include "platform/xbase/date.h"

namespace plan {

class a_calendar;
class a_calendar06;

class roombedchild {
public:
    // The default action (g_reseredit) on the booking of `row` on `day`.
    static void click(a_calendar06& grid, const engines::availability::room_matrix::row& row, int day);
    // The reservation menu on the booking of `row` on `day`, split and merge carried out.
    static void right_click(a_calendar06& grid, const engines::availability::room_matrix::row& row, int day);

    // A booking as a plan page names it: the path, its room and check-in state, the day
    // under the pointer.
    struct booking_ref {
        QString ident, room, checkin;
        int position = 0;
        xbase::date date;
    };
    // The way a page wants the menu's changes made.
    struct menu_style {
        // Runs before the plan is read again after a split or merge.
        std::function<void()> leave;
        // A refused split or merge is taken back, the hidden form released and the reason
        // told; the check-in state is set by the reservation form's check-in.
        bool revert_refused = false;
        // The check-in sub-menu without web check-in (the Gantt plan's).
        bool plain_checkin = false;
    };
    static void default_action(a_calendar& host, const booking_ref& b);
    static void menu(a_calendar& host, const booking_ref& b, const menu_style& style);
    // Tells why a change of the plan was taken back (the reason, else the text row "msgplan1").
    static void tell_refused(a_calendar& host, const QString& reason);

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
