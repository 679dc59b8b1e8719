// resave: the reservations of one house that the batch re-save (w_update) drives through the
// reservation form, in reservation-number order: all of them, or those arriving today or later.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <vector>

#include <QString>

#include "platform/xbase/date.h"

namespace engines::admin {

struct resave_entry {
    QString reg, ident;
};

// Deleted reservations are not seen; an empty house finds none.
std::vector<resave_entry> resave_selection(db::session& s, const framework::house_key& house, bool past_too,
                                           const xbase::date& today);

}  // namespace engines::admin
