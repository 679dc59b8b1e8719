// zone_offsets: the local calendar date and hour of an instant without a look-up of the
// time zone at every call. Asking the zone (what a local QDateTime does) reads the zone file's
// state each time; a free count asks the date at every call. The offset from UTC is kept for
// the quarter hour of UTC it was asked in and asked again in the next one: every zone changes
// its offset on a quarter hour of UTC, so the kept offset is the zone's for the whole quarter
// and the day turns at local midnight as the zone says.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/xbase/date.h"

namespace os {

class zone_offsets {
public:
    // Seconds east of UTC at an instant (milliseconds since the epoch).
    using source = std::function<int(int64_t utc_msecs)>;
    explicit zone_offsets(source offset_at);

    struct day_hour {
        xbase::date date;
        int hour = 0;
    };
    day_hour at(int64_t utc_msecs);
    // The zone's offsets asked so far.
    int lookups() const { return lookups_; }

    static constexpr int64_t quarter_msecs = 15 * 60 * 1000;

private:
    source offset_at_;
    std::mutex m_;
    int64_t from_ = 0, until_ = 0;  // the quarter the offset holds for: [from_, until_)
    int offset_ = 0;
    int lookups_ = 0;
};

}  // namespace os
