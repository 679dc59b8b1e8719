// checkin_state: the check-in state of one stored path written as a short edit of its own,
// for the desk lists' state menu where no reservation form is open on the reservation.
#pragma once

#include "framework/house_key.h"

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::desklists {

enum class checkin_write {
    stored,      // head and path written together
    not_stored,  // the head or the path is not (or no longer) stored: nothing written
    locked,      // another workstation holds the head or the path: nothing written
    failed,      // the write failed: nothing written
};

// Sets the state (`checkio`, one character, a blank for none) of path `position` of the
// reservation `ident` of the house, with the head's change day and `user`, on a session of
// its own beside `from` (its installation and lock wait): head and path locked, the head
// first, read again under the locks so that what another workstation saved before counts,
// both written in one save, unlocked in reverse.
checkin_write write_checkin_state(db::session& from, const framework::house_key& house, const QString& ident, int position,
                                  const QString& state, const QString& user);

}  // namespace engines::desklists
