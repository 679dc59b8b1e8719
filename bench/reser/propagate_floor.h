// The raw floors of what follows a reservation's save and of its expert copy
// (bench_reser_propagate), on the raw kit's connection to hqvar, statements prepared once:
// - the pick-up step: one GROUP BY over the reservation's invoice lines, each group's figures
//   compared with those of the groups read when editing began (kept in memory);
// - the expert copy: the new identity drawn from its counter in a transaction of its own, then
//   in one write transaction the rows the copy stores (learnt from a copy of the code, inserted
//   again under the new identity) and the room check's reads (every booking of the copy's rooms
//   on the copy's nights, with the rooms' beds: one statement, every row stepped).
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class pickup_floor {
public:
    // The groups of `ident`'s lines in house `org` `firm` read as they stand (the state
    // editing began from).
    pickup_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident);
    ~pickup_floor();
    // The groups read again and compared with the first: how many moved.
    int changes();
    // The groups as "type|day|article" (the service day: the real one where given), in order.
    answer groups();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

class copy_floor {
public:
    // The reservation's five tables (head, paths, room bookings, board rows, day rows).
    static const std::vector<QByteArray>& tables();
    explicit copy_floor(const QString& hqvar);
    ~copy_floor();
    // The rows the code's copy `made` stored, to be stored again under `target`.
    void learn(const QByteArray& made, const QByteArray& target);
    // The copy: the identity drawn, the rows stored, the room check read. Returns the rows the
    // check read.
    int run();
    // The rows of `ident` in the five tables, its identity left out: what two copies share.
    answer rows(const QByteArray& ident);
    // The rows of `ident` deleted (between the rounds).
    void remove(const QByteArray& ident);
    long long draws() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
