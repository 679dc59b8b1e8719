#include "desklists/desklists_forms.h"

#include "framework/forms/form_registry.h"

namespace desklists {

void register_forms()
{
}

}  // namespace desklists
