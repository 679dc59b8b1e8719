#include "plan/plan_forms.h"

#include "framework/forms/form_registry.h"

namespace plan {

void register_forms()
{
}

}  // namespace plan
