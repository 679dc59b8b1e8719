// The one clock of the programs: calendar date-time and the hotel day. Everything asks
// it; tests set it.
#pragma once

#include <QDateTime>

#include "platform/os/zone_offsets.h"
#include "platform/xbase/date.h"

namespace os {

class clock {
public:
    // Calendar date-time of the workstation, to the millisecond.
    static QDateTime now();
    static xbase::date today();           // calendar date
    static xbase::datetime now_value();   // to the second
    // Calendar date and hour of now, what now() says, for the callers that ask them at every
    // call (a free count): the zone is asked a quarter hour, not a call (os::zone_offsets).
    using day_hour = zone_offsets::day_hour;
    static day_hour today_and_hour();
    // Hotel day: the date of (now minus `hotelday_seconds`); 18000 = the day changes at 05:00.
    static xbase::date hotel_day(int hotelday_seconds = 18000);

    // Tests fix the time; an invalid date-time returns to the real clock.
    static void set(const QDateTime& fixed);
    static void reset() { set(QDateTime()); }
};

// Fixes the clock for one scope (tests).
class fixed_clock {
public:
    explicit fixed_clock(const QDateTime& t) { clock::set(t); }
    ~fixed_clock() { clock::reset(); }
    fixed_clock(const fixed_clock&) = delete;
    fixed_clock& operator=(const fixed_clock&) = delete;
};

}  // namespace os
