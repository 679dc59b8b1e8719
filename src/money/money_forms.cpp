#include "money/money_forms.h"

#include "framework/forms/form_registry.h"

namespace money {

void register_forms()
{
}

}  // namespace money
