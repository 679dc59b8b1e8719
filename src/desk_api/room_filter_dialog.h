// room_filter_dialog: the room filter dialog (buildings, floors, corridors and room types of
// the house) as the room lists open it: the room plan's library makes it, the reservation
// form's room grid opens it through here, so both write the same filter value. Unset (a
// program without the room plan), open does nothing.
#pragma once

#include <functional>

#include "engines/availability/room_filter.h"
#include "framework/forms/forms_fwd.h"

namespace desk_api {

class room_filter_dialog {
public:
    using apply_fn = std::function<void(const engines::availability::room_filter&)>;
    // Opens the dialog over `host` (its house and session) showing `current`; `apply` gets
    // the filter chosen.
    using opener = std::function<void(nelvform& host, const engines::availability::room_filter& current, apply_fn apply)>;
    static void set(opener o);
    // False when no dialog is known.
    static bool open(nelvform& host, const engines::availability::room_filter& current, apply_fn apply);
};

}  // namespace desk_api
