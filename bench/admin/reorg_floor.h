// The raw floor of the reorganisation's reservation step (bench_admin reorg): the departed
// heads read through the sqlite3 C API under one read transaction, with what decides about
// each (regcode, reorganisation state, departure), then the rows the code wrote written again
// (bench_row_diff.h) in as many commits as the code made, since one reservation's locks and
// commit at a time is the rule the reorganisation keeps.
#pragma once

#include <QString>

#include "bench_raw.h"
#include "bench_row_diff.h"

namespace bench::admin {

class reorg_floor {
public:
    explicit reorg_floor(const QString& hqvar);

    // The heads departed before `before` (seconds of the stored datetime), read whole.
    long long departed(long long before);

    // The heads read, then `rows`' last diff written again in `commits` transactions; the
    // heads read.
    long long run(long long before, written_rows& rows, long long commits);

private:
    raw_db db_;
    sqlite3_stmt* heads_ = nullptr;
};

}  // namespace bench::admin
