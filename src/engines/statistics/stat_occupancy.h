// The statistics dialog's occupancy figures (read01): the day rows of one house over a range
// of days, each with its reservation head, its path and the customer in the house's guest
// file, summed in one read of the store. Allotment placeholders (no head), paths without
// nights and customers missing from the guest file never count.
#pragma once

#include "framework/house_key.h"

#include <array>
#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace xbase {
struct settings;
}

namespace engines::statistics {

// Text ranges compared over each bound's own length: an empty bound admits everything, an
// upper bound "2" every code beginning with "2".
struct occupancy_ranges {
    QString regcode1, regcode2;
    QString st_conf1, st_conf2;
    QString guestcode1, guestcode2;
};

struct occupancy_sums {
    xbase::decimal persons;      // overnights
    xbase::decimal beds;         // bed-nights
    xbase::decimal numberbook;   // overnights as first booked
    double guests = 0;           // persons / nights of the row's path, summed
    long long rows = 0;          // day rows taken
};

class stat_occupancy {
public:
    // Number of days from `from` to `to` inclusive, never below 0.
    static int days(const xbase::date& from, const xbase::date& to);
    // The sums; empty when no row is taken (or the house or the range is empty).
    static std::optional<occupancy_sums> read01(db::session& s, const framework::house_key& house,
                                                const xbase::date& from, const xbase::date& to,
                                                const occupancy_ranges& ranges);
    // The eight figures as shown, in the order i_stat_10, 20, 15, 25, 30, 40, 35, 45;
    // all empty without sums.
    static std::array<QString, 8> figures(const std::optional<occupancy_sums>& sums, int days,
                                          const xbase::settings& set);
    // A whole number right-aligned in 12 characters, a 2-decimal figure in 14, with the
    // installation's separator and point.
    static QString whole(const xbase::decimal& v, const xbase::settings& set);
    static QString two_decimals(const xbase::decimal& v, const xbase::settings& set);
};

}  // namespace engines::statistics
