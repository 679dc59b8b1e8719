#include "admin/admin_update_forms.h"

#include "admin/w_rebuild.h"
#include "framework/forms/form_registry.h"

namespace admin {

void register_update_forms()
{
    // opened alone, from the menu's database maintenance: nullptr where it may not open now
    forms::form_registry::add_form(QStringLiteral("w_rebuild"), [](std::span<const xbase::value>) -> nelvform* { return w_rebuild::open_alone(); });
}

}  // namespace admin
