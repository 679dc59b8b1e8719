// The raw floor of the free-bed server's READ (bench_servers): the house's free beds of the
// seven nights from a day, counted raw in one read transaction (the room groups kept between
// requests as the engine keeps them, their rooms where the house books whole rooms, the
// closings, the per-night totals the triggers keep, what the allotments leave open beyond
// their holders' bookings), and the reply made of them: "SEND", then per night its head
// (weekday and date, kept for the day as the server keeps them) and the free beds
// right-aligned in three places.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class read_floor {
public:
    read_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm);
    ~read_floor();
    // The reply for the seven nights from julian day `first`, `heads` the nights' heads.
    QByteArray reply(long long first, const std::vector<QByteArray>& heads);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
