// openinres: the jump from an attraction event to its reservation: a form of the pool that
// is hidden and not editing, put on the reservation and the event's path, on its attraction
// page, shown in its normal presentation. Nothing opens when the event, the reservation or
// the path is missing; the calling form is activated again then.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"

namespace attractions {

// False when nothing opened.
bool openinres(nelvform& caller, const QString& eventkey);

}  // namespace attractions
