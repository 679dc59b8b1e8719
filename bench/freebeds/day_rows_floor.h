// The walk of calcrtypeex and calcdetailex (bench_freebeds), beside their floor from the
// totals (type_totals_floor.h): one range read of the window's day rows in the key's order, on
// the raw kit's connection in one read transaction, counted as the per-type counts count them:
// each type's units (and the house's beds or rooms in calcdetailex's last column) from the
// house's room groups (kept between calls as the engine keeps them) and its closings, less
// what each guest number holds on a night (its bookings, the greater of its open allotment and
// its bookings against it); the own guest's rows of calcrtypeex are netted against the request.
#pragma once

#include <sqlite3.h>

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_room_groups.h"

namespace bench {

class day_rows_floor {
public:
    // One count's request.
    struct request {
        int types = 15;
        bool total = false;          // calcdetailex: the house's column after the types
        bool rooms = false;          // the house's column counts rooms, else beds
        std::vector<bool> in_beds;   // per type: counted in beds, else in rooms
        QByteArray own;              // calcrtypeex's own guest number, as stored
        long long today = 0;         // julian day and hour the allotments' releases are counted from
        int hour = 0;
    };

    explicit day_rows_floor(const QString& file);

    // The columns read per row from now on ("regdate, guest_r, quota, reduce_q, qdays, qhours,
    // rt1, ..." and beds last for the house's column), prepared here; the planner's plan of the
    // first printed.
    void select(const QByteArray& fields);
    // One count of the window of `nights` from julian day `first`, its rows in `rows`: per night
    // and column (night by night) the free units and the open allotment, thousandths as the
    // engine counts them.
    void count(const QByteArray& org, const QByteArray& firm, long long first, int nights, const request& r, long long& rows,
               std::vector<long long>& free, std::vector<long long>& open);
    // The same count as its answer (answer_of).
    answer read(const QByteArray& org, const QByteArray& firm, long long first, int nights, const request& r, long long& rows);

    // Each night's units per column (thousandths): the room groups valid that night, none on a
    // night the closings (`closed`: dfrom, dto of the house, bound here) close. The per-type
    // counts' floors share it.
    static std::vector<long long> capacity(kept_room_groups& groups, sqlite3_stmt* closed, const QByteArray& org,
                                           const QByteArray& firm, long long first, int nights, const request& r);
    // The counts' answer: per night and column "night|column|free|open".
    static answer answer_of(int nights, size_t cols, const std::vector<long long>& free, const std::vector<long long>& open);

private:

    raw_db db_;
    kept_room_groups groups_;
    sqlite3_stmt* closed_;
    QByteArray sql_;
    sqlite3_stmt* st_ = nullptr;   // prepared once a case, kept by its text
    bool planned_ = false;
};

}  // namespace bench
