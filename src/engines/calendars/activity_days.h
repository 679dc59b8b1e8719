// activity_days: the activity availability of the room plan's hosts. For each day of a
// window, its first through its last day inclusive, every activity article the house offers
// that day (valid, on that weekday, with a capacity) with its price of the day, the places
// all reservations booked and those still free (999 stays unlimited). A day whose places are
// taken only by reservations of a type beginning with "3", with none left, is not listed.
#pragma once

#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::calendars {

class activity_days {
public:
    struct row {
        QString article, info, argr1, artd1, internal;
        xbase::date regdate;
        xbase::decimal pricea;
        long long actmin = 0, actmax = 0, abooked = 0, aavail = 0;
        int number = 0;  // 0 no booking, 1 a booking of a type not beginning with "3", 2 only such bookings
        QString key() const;  // group + name (upper case, 20) + day: the shown order
    };
    // The listed rows, in the shown order.
    static std::vector<row> rows(db::session& s, nelv* n, const framework::house_key& house, const xbase::date& first,
                                 int nights);
};

}  // namespace engines::calendars
