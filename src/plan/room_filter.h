// The bed plan's row filter is the room lists' one filter value (engines::availability::room_filter).
#pragma once

#include "engines/availability/room_filter.h"

namespace plan {

using room_filter = engines::availability::room_filter;

}  // namespace plan
