// The floor of the scanner case: one QXmlStreamReader pass over the same answer that builds the
// same entries per booking (START/STOP around elements with children, one entry per leaf with
// text). Nothing of the project.
#pragma once

#include <QString>

namespace bench_sync {

struct scan_tally {
    long long bookings = 0;
    long long entries = 0;  // of every booking when it is handed on
};

scan_tally scan_floor(const QString& answer);

}  // namespace bench_sync
