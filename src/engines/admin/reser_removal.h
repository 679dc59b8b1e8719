// reser_removal: what goes with a reservation head when it is deleted. A head is never
// deleted alone: its paths, days, board rows, reminders, room bookings, price agreements,
// meeting-room bookings, additional rows, travellers and its attraction events (type "R")
// go in the same transaction, so no child row counts on (a day row would go on taking beds
// in the availability). The reorganisation and the invalid-data repair both delete through
// it; the reservation form marks the same rows in its own buffers (s_reser::delete_children).
// The guest file's stay history stays: it is the guests' record of the stay.
#pragma once

#include "framework/house_key.h"

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::admin {

class reser_removal {
public:
    // Marks every stored child row of reservation `ident` of the house deleted. Runs inside the caller's
    // transaction (it opens one of its own when there is none). Returns the rows marked.
    static long long children(db::session& s, const framework::house_key& house, const QString& ident);
};

}  // namespace engines::admin
