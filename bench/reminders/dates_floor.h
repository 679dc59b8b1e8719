// The raw floor of the due-date lists (bench_dates): the open due rows of one installation in
// due order through the order's own index, joined to their reservations, with the columns the
// list shows and its rules read, the waiting-list rows' paths and the houses' rows, in one
// read transaction; for the list of all houses also the reservation's columns that list
// shows, each house's letterhead and the rows' groups by type and recipient (a subtotal
// each). And the marked days of an org's houses from one read of its day marks.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class dates_floor {
public:
    // `root` the installation's folder (DATA_VAR/hqvar.db below it).
    explicit dates_floor(const QString& root, bool all_houses = false);
    ~dates_floor();

    // The open rows due at `moment` (seconds) read; `listed` given, each row's key
    // (org|firm|ident|type) put there in the list's order. Returns a tally of the bytes read.
    long long due(long long moment, answer* listed = nullptr);
    long long rows() const;   // of the last `due`
    long long groups() const;   // of the last `due` of the list of all houses

    // The days of `days` days from day number `first` that are marked in the houses of `org`;
    // `per_house` given, "firm|days marked" of each house with a marked day.
    long long marked(const QByteArray& org, long long first, int days, answer* per_house = nullptr);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
