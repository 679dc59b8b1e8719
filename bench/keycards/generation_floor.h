// The raw floor of a group's card generation: the reads the generation needs (the house, the
// reservation and its guest, the path and its bookings, the zone lists), a counter number drawn
// per card in a transaction of its own (as every desk's draw commits), the group's open cards
// marked deleted and the new cards, as the code stored them, inserted with their numbers in one
// write transaction on hqvar.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class generation_floor {
public:
    generation_floor(const QString& hqvar, const QString& hqfix, const QString& hqshared, const QByteArray& org,
                     const QByteArray& firm, const QByteArray& ident);
    ~generation_floor();

    // Takes the group's cards as stored now (the code's last generation) as the ones each
    // generation makes.
    void learn();
    // One generation; returns a sum of what it read.
    long long generate();
    // The group's cards that are not deleted, as stored, but the record number and the card
    // number.
    answer cards();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
