// The raw floor of the conference-room grid's fill (bench_extras): in one read transaction the
// house's rooms, their sub-room links and seat counts, the closings, this reservation's
// bookings and the other reservations' bookings that reach the period (through the period
// index, joined to their reservations' heads for the texts); then the grid's rows made as the
// grid makes them: a row per valid room, the other bookings' slots (the partial first and last
// days cut, arrival and departure days marked), the slots they block on the related rooms,
// the rows in the grid's order.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class croom_floor {
public:
    // The slot of a booking's first-day start and last-day end time ("HH:MM"), as the grid is
    // handed them.
    using slot_of = std::function<int(const QString&)>;
    // org+firm the house, `ident` the reservation, its seat plan (padded as stored).
    croom_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident, const QByteArray& seatplan,
                slot_of start, slot_of end);
    ~croom_floor();
    // The rows of the period from `first` to `last` (day numbers), `cols` slots.
    void fill(long long first, long long last, int cols);
    // The last fill's rows, one a room: "room|others' slots|blocked slots|sub counts|seats|texts".
    answer rows() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
