#include "reservation/reservation_forms.h"

#include "framework/forms/form_registry.h"

namespace reservation {

void register_forms()
{
}

}  // namespace reservation
