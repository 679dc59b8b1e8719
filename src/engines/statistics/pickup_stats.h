// Booking pick-up statistics of the guest report (join types "72" and "74"): per booking day
// (and service month for "74") the amount changes and the distinct reservations of new,
// changed and cancelled bookings, set beside the same weekdays 364 days earlier. Each class
// and year is one grouped read of the pick-up log.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "engines/statistics/guest_filter.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::statistics {

struct pickup_request {
    framework::house_key house;
    xbase::date a1, a2;      // booking days
    xbase::date d1, d2;      // service days
    QString regcode1, regcode2;
    sql_condition free;      // over s_pickup
    bool by_month = false;   // "74"
};

struct pickup_row {
    QString org, firm;
    xbase::date regdate;
    QString servicemonth = QString(6, u' ');
    xbase::decimal amount[3];        // new, changed, cancelled
    long long bookings[3] = {0, 0, 0};
    xbase::decimal preamount[3];
    long long prebookings[3] = {0, 0, 0};
    xbase::date preregdate;
    QString preservicemonth = QString(6, u' ');
};

class pickup_stats {
public:
    enum cls { fresh = 0, changed = 1, cancelled = 2 };
    // The date 12 months before (the month's last day when the day does not exist).
    static xbase::date months_back(const xbase::date& d, int months = 12);
    // The previous year's first booking day: 12 months back, then moved by up to 3 days
    // onto A1's weekday (364 days before A1).
    static xbase::date aligned_previous(const xbase::date& a1);
    // An empty start or an end in 9999 reports yesterday alone.
    static void default_range(xbase::date& a1, xbase::date& a2, const xbase::date& today);
    // The statistic rows in booking day and month order. The previous-year day and month
    // are set on every row that received previous-year figures.
    static std::vector<pickup_row> rows(db::session& s, const pickup_request& r);
};

}  // namespace engines::statistics
