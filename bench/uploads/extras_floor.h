// The raw floor of the extras upload's list: the limited activities read once, then the
// bookings of the period summed per activity and day in one grouped query, each activity's
// free units a day written as the upload writes them.
#pragma once

#include <QString>

#include "bench_raw.h"

namespace bench::uploads {

class extras_floor {
public:
    explicit extras_floor(const QString& hqvar);
    // The list of the days `first`..`last` (day numbers).
    QString run(long long first, long long last);

private:
    raw_db db_;
    sqlite3_stmt *articles_, *booked_;
};

}  // namespace bench::uploads
