// Review requests (internet_one_upload_tripadv): once a calendar day per house, the guests
// who left since the last hand-over and agreed to such mail go to the review service, after
// it confirmed that the house opted in. Settings are the entries of list "tripadv"; the
// house's counter "ta" + org + firm (c_number, blank pool and form) holds the time of the
// last hand-over in anumber. Problems are run warnings 901-904; the result is the number of
// guests sent, 0 when nothing was due and -1 after a warning (the cycle does not look at it).
//
// The service is reached over HTTPS alone, with a client of its own (no proxy of the run),
// answers capped at 1 MB; the API key travels in the query string and a header and is
// masked in every text the run shows or logs.
#pragma once

#include <functional>

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

// `draw(lo, hi)`: a whole number from lo to hi (both included); the random source by default.
int review_requests(run_context& run, const std::function<int(int lo, int hi)>& draw = {});

int internet_one_upload_tripadv(run_context& run);

}  // namespace engines::sync
