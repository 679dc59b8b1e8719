// The raw floor of the activities page's day (bench_extras): the house's activity articles
// offered on the day (their validity, weekdays and capacity) in the grid's order, the day's
// price of each (its latest dated price up to the day), the places other reservations hold on
// the day and this reservation's own, in one read transaction through prepared statements;
// each activity's booked and free places worked out as the page shows them.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class activities_floor {
public:
    // org+firm the house, `ident` the reservation (padded as stored).
    activities_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident);
    ~activities_floor();
    // The rows of day `day` (its day number); whether the reservation overbooks it.
    bool day(long long day);
    // The first overbooked day of the 14 from `first`, 0 when none (the save's check).
    long long first_overbooked(long long first);
    // The last day's rows, one "article|group|booked|free|price in hundredths|own places" a row.
    answer rows() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
