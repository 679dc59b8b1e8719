// f_hq_days: the daily rows of the reservation engine. It rebuilds a path's daily rows
// (s_reser_d) and its two allocation states, adds the path into the head's totals and stay,
// counts the rooms a path occupies, and keeps the guests per night of the rows it kept
// during a pass, so the pass can give the head the guests of its busiest day.
#pragma once

#include <map>

#include <QString>

#include "engines/reservation/f_hq_job.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class f_hq_days : public f_hq_job {
public:
    explicit f_hq_days(f_hq& hq);

    // Rebuilds the current path's daily rows (order lkey), its booked guests and allocation
    // states, and adds the path into the head's totals (first path resets them, last path
    // sets the nights).
    void resdcreate();
    // Allocation states st_hqbed, st_hqrtype of the current path: " " nothing, "1" partly,
    // "2" fully booked, "U" while the head's rooms are not yet assigned.
    void roomstatus();
    // Rooms the current path occupies by room type: per type MAX(MAX(rtr - rtex, 0), rtb),
    // types 9..15 only with 15 room types.
    xbase::decimal bedsarerooms();
    // The current path's stay widens the head's; the first path starts it afresh, the last
    // sets the head's nights (returned, 0 for other paths).
    xbase::decimal stay_into_head(bool first, bool last);
    // Whether room type `type` of the house counts as beds (read once per type).
    bool rtype_in_beds(int type);

    // Guests per night of the daily rows resdcreate kept during a pass (number, n1..n6).
    struct day_guests {
        xbase::decimal n[7];
    };
    using pass_days = std::map<xbase::date, day_guests>;
    // The pass's table of kept nights (null: outside a pass, nothing kept).
    void keep_pass_days(pass_days* days) { pass_days_ = days; }
    // The head takes the guests of the busiest of those nights (the earliest of equals).
    void busiest_day(const pass_days& per_day);

private:
    pass_days* pass_days_ = nullptr;
    std::map<QString, bool> in_beds_;
};
