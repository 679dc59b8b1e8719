// The extras upload (internet_one_upload_extras): per activity of limited capacity the units
// still free on each day from yesterday to the end of the period ("actdays", else the end of
// next year, from July the year after), in runs of consecutive days ("extraquota"), to
// in_path_ac. 1 accepted or nothing to send, -1 after a reported error; lastadate becomes the
// time the upload began once the server accepted.
#pragma once

#include <QString>

#include "engines/sync/sync_fwd.h"
#include "platform/xbase/date.h"

namespace engines::sync {

// The last day of the period: `configured` ("actdays") when set, else 31 December of next year
// while `today` is in January to June, of the year after next from July.
xbase::date extras_period_end(const xbase::date& today, const xbase::date& configured);

// The "extraquota" text the upload sends for the current connection's house; empty when no
// activity is limited.
QString extras_upload_list(run_context& run);

int internet_one_upload_extras(run_context& run);

}  // namespace engines::sync
