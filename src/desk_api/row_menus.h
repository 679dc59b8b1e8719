// row_menus: the right-click menus of the reservation's child grids, over the row steps of
// engines::reservation::reser_rows in the editing form's data session: the paths ("stay segments"), the
// board rows, the due dates and the price agreements. Each shows its menu, runs the chosen
// step and gives the step's result (0 when nothing was chosen, and always in the unattended
// program). An entry that cannot apply to the current row is not offered.
#pragma once

#include <QPoint>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace desk_api {

class row_menus {
public:
    // copy (3), add (2), delete (1; only while the head counts more than one path)
    static int popup005(nelv& n, db::session& s, const QPoint& where);
    // add a board row (2), remove the current one (1; rows added by hand only)
    static int popup001(nelv& n, db::session& s, const QPoint& where);
    // add a manual due date (2), remove the current one (1; manual dates only)
    static int popup003(nelv& n, db::session& s, const QPoint& where);
    // append a price agreement at list place `place` (2), remove the current one (1; not a
    // locked one)
    static int popup013(nelv& n, db::session& s, long long place, const QPoint& where);
};

}  // namespace desk_api
