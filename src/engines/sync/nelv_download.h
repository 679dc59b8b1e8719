// The own booking server's download (channel type "nelv"): the set-up of the run's HTTP client
// for a connection of that type and the download of its new bookings, each handed to the
// import; the booking kinds "2" and "3" hand the whole answer to their readers instead.
#pragma once

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

// Basic authorisation with the server login of list in_gnorf (server_login).
void control_init_nelv(run_context& run);
// The bookings handed to the import (for kinds "2" and "3" what their reader returned), or
// -1 after a reported error.
int internet_one_download_nelv(run_context& run);

}  // namespace engines::sync
