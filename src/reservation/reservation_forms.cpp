#include "reservation/reservation_forms.h"

#include "framework/forms/form_registry.h"
#include "reservation/form/s_reser.h"

namespace reservation {

void register_forms()
{
    forms::form_registry::add_form(QStringLiteral("s_reser"),
                                   [](std::span<const xbase::value> args) -> nelvform* { return s_reser::make(args); });
}

}  // namespace reservation
