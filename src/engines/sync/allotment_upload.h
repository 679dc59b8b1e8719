// The allotment upload (internet_one_upload): the days of the connection's allotment whose
// counts changed since the last accepted upload, in the compressed day list, to in_path_ex:
// the own server's field "quota", Hostelworld's ALLOCATION request with a price after every
// count. 1 sent and stamped, 0 no day changed, -1 after a reported error.
#pragma once

#include <vector>

#include <QString>

#include "engines/sync/sync_fwd.h"
#include "platform/xbase/date.h"

namespace engines::sync {

// One day of the list: its date and its slot values as written ("" for a slot left empty).
struct allotment_day {
    xbase::date day;
    std::vector<QString> counts;
};

// The compressed list: "D"yyyymmdd before a day that does not follow the previous one, the
// slot values joined by "," without the trailing empty ones, "R" for a list equal to the last
// written, items ended by ";" (the last one not).
QString allotment_day_list(const std::vector<allotment_day>& days);

// The list the upload sends for the current connection's allotment: its changed days read as
// one range and compressed; empty when there is no head or no day changed.
QString allotment_upload_list(run_context& run);

int internet_one_upload(run_context& run);

}  // namespace engines::sync
