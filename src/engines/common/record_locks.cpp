/*
 * take() notes only the locks it obtained itself, and release() unlocks exactly those through
 * stored cursor pointers, so the cursors must outlive this object.
 */
#include "engines/common/record_locks.h"

#include "platform/db/cursor.h"

namespace engines::common {

bool record_locks::take(db::cursor& c, long long recno)
{
    if (recno <= 0 || c.is_locked(recno))
        return true;
    if (!c.lock(recno))
        return false;
    held_.emplace_back(&c, recno);
    return true;
}

void record_locks::release()
{
    for (auto& [c, recno] : held_)
        c->unlock(recno);
    held_.clear();
}

}  // namespace engines::common
