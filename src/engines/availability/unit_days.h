// unit_days: the house's own decisions on a unit's days (s_unit_quota): a lock and two
// notes a day. A row exists only while the day is locked or has a note; writing a day
// without either removes its row. Rows change in the caller's buffered cursor and reach
// the table with the unit's save.
#pragma once

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

struct unit_days {
    // The day's lock and notes into `rows` (s_unit_quota, any order; left in lkey),
    // stamped with `user` and `now`, cdate empty.
    static void write(db::cursor& rows, const framework::house_key& house, const QString& unitid,
                      const xbase::date& day, bool lock, const QString& info1, const QString& info2,
                      const QString& user, const xbase::datetime& now);
};

}  // namespace engines::availability
