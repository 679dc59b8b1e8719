// resave: the reservations of one house that the batch re-save (w_update) drives through the
// reservation form, in reservation-number order: all of them, or those arriving today or later.
#pragma once

#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace admin {

struct resave_entry {
    QString reg, ident;
};

// Deleted reservations are not seen; an empty house finds none.
std::vector<resave_entry> resave_selection(db::session& s, const QString& org, const QString& firm, bool past_too,
                                           const xbase::date& today);

}  // namespace admin
