// The unit upload (internet_one_upload_units): every unit of the house not marked deleted
// with its names and limits ("units") and its availability letters per day of the unit
// period from the availability engine ("quota": "Y" free, "N" not available, "X" locked), to
// in_path_un. Nothing is stamped: every call sends everything. 1 accepted, -1 after a
// reported error (the cycle goes on either way).
#pragma once

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

int internet_one_upload_units(run_context& run);

}  // namespace engines::sync
