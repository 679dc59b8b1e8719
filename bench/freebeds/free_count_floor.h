// The raw floor of the free counts (the stay page's, the calendars' free beds): free beds per
// night and free units per room type and night, in thousandths as the availability engine
// counts them, from the house's room groups (kept between calls as the engine keeps them), its
// closings, the per-night totals the triggers keep, the request's own rows and the open
// allotments, in one read transaction.
#pragma once

#include <sqlite3.h>

#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"
#include "bench_room_groups.h"

namespace bench {

// The stay page's two counts for one request, raw: free beds per night and free units per
// room type and night, in thousandths as the engine counts them.
struct raw_request {
    QByteArray org, firm, ident, guest;
    long long first = 0;   // julian day of the first night
    int nights = 0;
    long long beds = 0;    // the request's beds, thousandths
};
struct raw_figures {
    std::vector<long long> free;    // per night
    std::vector<long long> types;   // per night, 8 types
    bool operator==(const raw_figures&) const = default;
};

class raw_stay_counts {
public:
    static constexpr int types = 8;
    raw_stay_counts(const QString& var, const std::vector<bool>& in_beds);

    raw_figures count(const raw_request& r);
    // The same inside a read transaction the caller holds on `db()` (with reads of its own).
    raw_figures count_within(const raw_request& r);
    raw_db& db() { return db_; }

private:
    void bind(sqlite3_stmt* st, const raw_request& r, bool window);
    raw_db db_;
    kept_room_groups groups_;   // kept between calls as the engine keeps them
    std::vector<bool> in_beds_;
    sqlite3_stmt *closed_, *totals_, *allot_, *own_;
};

}  // namespace bench
