// The forms of this library, made known to the form registry.
#pragma once

#include <QString>

#include "engines/availability/bed_identity.h"
#include "platform/xbase/date.h"

namespace plan {

class a_calendar;

void register_forms();

// The quick reservation (m_quickres, modal) on a room or bed of a plan: from `arrival`, at
// most up to `latest`; `nights` 0 leaves the dialog's own. Nothing opens for a user who may
// not add reservations; the plan is read again when it closes.
struct quick_request : engines::availability::bed_identity {
    xbase::date arrival, latest;
    int nights = 0;
};
void open_quick_reservation(a_calendar& host, const quick_request& q);

}  // namespace plan
