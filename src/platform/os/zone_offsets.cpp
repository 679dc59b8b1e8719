/*
 * Turns a UTC instant into a local date and hour, calling the source only when the instant lies
 * outside the kept quarter. The lock covers that call too.
 */
#include "platform/os/zone_offsets.h"

#include <utility>

namespace os {

namespace {

constexpr int64_t day_msecs = 24LL * 60 * 60 * 1000;
constexpr int64_t epoch_jdn = 2440588;  // 1970-01-01

// Plain division rounds toward zero; floor_div(-1, 4) is -1, so instants before 1970 fall in the
// right day.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

zone_offsets::zone_offsets(source offset_at) : offset_at_(std::move(offset_at)) {}

zone_offsets::day_hour zone_offsets::at(int64_t utc_msecs)
{
    int offset = 0;
    {
        const std::lock_guard<std::mutex> hold(m_);
        if (lookups_ == 0 || utc_msecs < from_ || utc_msecs >= until_) {
            offset_ = offset_at_(utc_msecs);
            from_ = floor_div(utc_msecs, quarter_msecs) * quarter_msecs;
            until_ = from_ + quarter_msecs;
            ++lookups_;
        }
        offset = offset_;
    }
    const int64_t local = utc_msecs + int64_t(offset) * 1000;
    // 23:00 UTC on 1970-01-01 with offset 3600 gives local 86400000: days 1, hour 0.
    const int64_t days = floor_div(local, day_msecs);
    return {xbase::date::from_jdn(epoch_jdn + days), int((local - days * day_msecs) / (60 * 60 * 1000))};
}

}  // namespace os
