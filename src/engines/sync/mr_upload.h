// The meeting-room upload (internet_one_upload_mr): for every meeting room of the house and
// every day from yesterday (the calendar's) to the end of the window ("croomdays", else the
// end of next year, from July the year after), the 24 hour slots as letters: blank free, "C"
// the house closed, "I" the room not valid, "B" booked, "S" a linked master or sub-room
// booked; the whole window each time ("croomquota", to in_path_mr), so moved and deleted
// bookings go from the server too. 1 accepted or no room, -1 after a reported error;
// lastmdate becomes the time the upload began once the server accepted.
#pragma once

#include "engines/sync/sync_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <QString>

#include "platform/xbase/date.h"

namespace engines::sync {

// The upload text of the house `org` + `firm` for the days `first` to `last`: rooms in code
// order joined by ";", each code "!" first day "!" 24 letters, then "," and the next day's.
// Bookings are read by their end: one that began long before the first day and still runs
// holds its slots.
QString meeting_room_list(db::session& ses, const framework::house_key& house, const xbase::date& first,
                          const xbase::date& last);

int internet_one_upload_mr(run_context& run);

}  // namespace engines::sync
