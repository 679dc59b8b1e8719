#include "prices/prices_forms.h"

#include "framework/forms/form_registry.h"

namespace prices {

void register_forms()
{
}

}  // namespace prices
