// The partner booking engine's download (channel type "hoe"): no authorisation header; the
// engine's element names are renamed onto the booking record's keys.
#pragma once

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

void control_init_hoe(run_context& run);
// The bookings handed to the import, or -1 after a reported error.
int internet_one_download_hoe(run_context& run);

}  // namespace engines::sync
