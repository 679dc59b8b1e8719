// Unit availability (calcunit of f_freebeds): per day of the period that the rule
// defaults of "uadate1" and "uadate2" give, whether every room of the unit exists and is
// valid, the house is open and none of the rooms is booked; with the house's lock and
// notes of the day. The result is the session's work cursor w_unit_quota, created once
// and emptied on later calls so that a grid bound to it stays bound.
#pragma once

#include <QString>

namespace db { class session; }

namespace engines {

class fb_config;

class fb_unit {
public:
    fb_unit(db::session& s, fb_config& cfg) : s_(s), cfg_(cfg) {}
    void calculate(const QString& org, const QString& firm, const QString& unitid);

private:
    void fill(const QString& org, const QString& firm, const QString& unitid);

    db::session& s_;
    fb_config& cfg_;
};

}  // namespace engines
