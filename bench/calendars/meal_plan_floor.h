// The raw floor of the meal plan's rows (engines::calendars::meal_plan::rows): on hqvar with
// hqshared attached, in one read transaction, the heads of the reservations with board rows in
// the window (joined to their guests) and the window's board rows, two prepared reads; the
// rows summed in memory as the plan sums them: per day, reservation and meal type, per day
// and meal type, and the window's total of each meal type.
#pragma once

#include <array>
#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class meal_plan_floor {
public:
    meal_plan_floor(const QString& hqvar, const QString& hqshared);
    ~meal_plan_floor();
    // The plan of house `firm` of `org` over days `from` .. `to` (day numbers, both taken):
    // the window's total of each of the six meal slots.
    std::array<long long, 6> fill(const QByteArray& org, const QByteArray& firm, long long from, long long to);
    // A sum of what the fills made (for the caller's checksum).
    long long made() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
