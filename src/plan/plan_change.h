// A change the room plan makes to a stored reservation (a room move, its undo, a split, a
// merge): a hidden reservation form of the pool for the house, placed on the reservation's
// record and on the path, the change run on it, and the form closed once it has left edit
// mode. The form's own checks, record lock and save apply as to a user's change; a form
// still editing afterwards (its save did not go through) is shown, with its change, for the
// user to finish or revert.
#pragma once

#include <functional>

#include <QString>

namespace desk_api { class reser_operations; }

namespace plan {

struct reser_change {
    bool ran = false;      // a form was there and the reservation found
    bool editing = false;  // the form stayed in edit mode
    bool reverted = false; // the refused change was taken back and the form released
    QString reason;        // why the save did not go through (its findings or error)
};

// With `revert_refused` a change whose save did not go through is undone and the form
// released (the caller says why); otherwise the form comes forward with it.
reser_change change_reservation(const QString& org, const QString& firm, const QString& ident, int position,
                                const std::function<void(desk_api::reser_operations&, int record)>& change,
                                bool revert_refused = false);

}  // namespace plan
