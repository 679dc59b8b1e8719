#include "guests/guests_forms.h"

#include "framework/forms/form_registry.h"

namespace guests {

void register_forms()
{
}

}  // namespace guests
