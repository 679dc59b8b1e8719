// The raw floor of the meeting-room upload's list: the rooms, their links, the closed days
// and the bookings reaching the window read once, each room's letters an hour of each day
// filled (I outside the room's dates, C closed, B booked, S held by a linked room's booking)
// and written as the upload writes them.
#pragma once

#include <QString>

#include "bench_raw.h"

namespace bench::uploads {

class mr_floor {
public:
    explicit mr_floor(const QString& hqvar);
    // The list of the days `first`..`last` (day numbers).
    QString run(long long first, long long last);

private:
    raw_db db_;
    sqlite3_stmt *rooms_, *links_, *closed_, *bookings_;
};

}  // namespace bench::uploads
