// The count box of the room pages is the forms layer's.
#pragma once

#include "framework/forms/count_spinner.h"

namespace reservation {

using forms::count_spinner;

}  // namespace reservation
