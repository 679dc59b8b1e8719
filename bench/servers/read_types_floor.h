// The raw floor of the house server's READ and RALL (bench_servers, "READ 31", "RALL 500"):
// the free rooms (or beds) of each room type the house has, night by night, counted raw in one
// read transaction (the room groups kept between requests as the engine keeps them, the
// house's whole-room switch, the closings, which leave a night no capacity but take its
// bookings off all the same, the per-type night totals the triggers keep, what each type's
// allotments leave open beyond their holders' bookings), and the reply made of them: "SEND",
// then per night its date, then per type "#<code>/" and the free figure in at most four
// places, and ';'. It covers houses whose bookings are whole
// units (the free figure then needs no rounding rule of the engine's own).
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class read_types_floor {
public:
    read_types_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, int types);
    ~read_types_floor();
    // The reply for `nights` nights from julian day `first`; `all`: the detail counts of RALL
    // (the rows of reservation type "31" left out; per type the free figure, the capacity and
    // the open allotment), for houses without a web allotment.
    QByteArray reply(long long first, int nights, bool all = false);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
