// record_locks: record locks a step takes and lets go at its end, whatever happens. Locks
// the caller held before (a reservation its edit keeps) are not taken again and stay.
#pragma once

#include <utility>
#include <vector>

#include "platform/db/db_fwd.h"

namespace engines::common {

class record_locks {
public:
    record_locks() = default;
    ~record_locks() { release(); }
    record_locks(const record_locks&) = delete;
    record_locks& operator=(const record_locks&) = delete;

    // True when the row is locked now (or needs no lock: no row, or one not yet stored).
    bool take(db::cursor& c, long long recno);
    void release();

private:
    std::vector<std::pair<db::cursor*, long long>> held_;
};

}  // namespace engines::common
