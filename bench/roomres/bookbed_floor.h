// The raw floor of bookbed in one room (bench_roomgrid): the room type's rule (whether the
// type counts beds, from the code list of the configuration; kept between runs while the
// configuration's file stands, as the grid keeps its code list's answers) and the house's
// switches read once from their files, then for each bed the work row, the path's booking of the room and
// the path's counters moved in memory, where the grid's buffers hold them until the save.
// It covers the grid's whole-path booking (no guest groups, no fill beds) of a house that
// books beds (neither whole rooms nor a "K" house) and does not keep bed numbers, and ends the
// program on any other.
#pragma once

#include <memory>

#include <QByteArray>

#include "bench_raw.h"

namespace bench {

class bookbed_floor {
public:
    // The rows before the first bed, as the grid holds them.
    struct rows {
        // the room's work row
        double beds = 0, free = 0, bedcount = 0;
        QByteArray rtype;   // the room's type code
        QByteArray rtypeused;   // the type the row books, trimmed (blank: none given)
        // the path's booking of the room, if it has one
        bool booked = false;
        double booked_beds = 0;
        // the path
        double bedsbooked = 0, path_beds = 0, number = 0, bfill = 0, rtb = 0, sprt = 0, sparebeds = 0;
        double bedsfocus = 0;   // the path's beds when the allocation began
        bool numbers_follow = false;   // the path's persons follow its booked beds
    };
    // `config` the file of the code lists, `house` the file of the houses.
    bookbed_floor(raw_db& config, raw_db& house, const QByteArray& org, const QByteArray& firm);
    ~bookbed_floor();
    // `n` beds booked one after the other from `start`: the rows they leave.
    answer run(const rows& start, int n);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
