// Hostelworld's download (channel type "howo"): the set-up describes the house's portal room
// types from the connection's allotment (`hwroomtypes`, which the allotment upload sends too);
// the download asks for the bookings after the last one received ("Ref") and scans the answer
// with the tags' attributes dropped, each booking's price and quota lines collected into its
// mail text.
#pragma once

#include <QString>

#include "engines/sync/sync_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::sync {

// "R" slot ";" beds "," own bathroom "," portal room type ";" for each of the slots 1 to 12
// of an allotment row that has a name and a portal room type.
QString hostelworld_room_types(const db::cursor& allotment);

void control_init_howo(run_context& run);
// The bookings handed to the import, or -1 after a reported error.
int internet_one_download_howo(run_context& run);

}  // namespace engines::sync
