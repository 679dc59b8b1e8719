// Unit availability (calcunit of f_freebeds): per day of the period that the rule
// defaults of "uadate1" and "uadate2" give, whether every room of the unit exists and is
// valid, the house is open and none of the rooms is booked; with the house's lock and
// notes of the day. The result is the session's work cursor w_unit_quota, created once
// and refilled on later calls (one statement for the days) so that a grid bound to it
// stays bound.
#pragma once

#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::availability {

class fb_config;

class fb_unit {
public:
    fb_unit(db::session& s, fb_config& cfg) : s_(s), cfg_(cfg) {}
    void calculate(const framework::house_key& house, const QString& unitid);

private:
    // The unit's days as rows of the work cursor's layout; none without the unit, its rooms
    // or a period.
    std::vector<std::vector<xbase::value>> fill(const framework::house_key& house, const QString& unitid,
                                                const db::table_def& layout);

    db::session& s_;
    fb_config& cfg_;
};

}  // namespace engines::availability
