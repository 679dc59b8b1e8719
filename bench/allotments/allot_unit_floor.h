// The raw floor of a unit's bookable days (bench_allot, f_freebeds::calcunit): per day of the
// period the rule defaults of "uadate1" and "uadate2" give (the rules' file attached to the
// house file's connection; the period kept while that file's data version stands, as the
// configuration keeps its rules), whether every room of the unit exists and is valid, the
// house is open and no day row of a path booking one of the rooms falls on it; with the
// house's lock and notes of the day. One read transaction a call: the unit, its rooms, the
// closings, the day rows of the paths booking the rooms over the period (one join), the
// unit's day rows.
#pragma once

#include <sqlite3.h>

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class allot_unit_floor {
public:
    // `hqvar` the house file, `hqfix` the rules' file; `org`, `firm`, `unitid` as stored.
    allot_unit_floor(const QString& hqvar, const QString& hqfix, const QByteArray& org, const QByteArray& firm, const QByteArray& unitid);

    // The unit's days of the period.
    void run();
    // The last run's days, one "date|avail|lock|info1|info2" line a day (the texts without
    // their trailing blanks).
    answer days() const;
    // The rows the last run read.
    long long rows() const { return rows_; }

private:
    struct day {
        bool blocked = false;
        long long lock = 0;
        QByteArray info1, info2;
    };
    // The period's first and last day (julian days; 0 where a rule gives none).
    void period();
    // The statement of the paths' day rows for `rooms` rooms, kept by its text.
    sqlite3_stmt* booked(int rooms);

    raw_db db_;
    QByteArray org_, firm_, unitid_;
    sqlite3_stmt *version_, *rule_, *unit_, *room_, *closed_, *unit_days_;
    long long version_seen_ = -1, first_ = 0, last_ = 0, rows_ = 0;
    std::vector<day> days_;
};

}  // namespace bench
