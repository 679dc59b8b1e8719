#include "prices/prices_forms.h"

#include "framework/forms/form_registry.h"

// --- dated prices and price rules
#include "prices/s_pmeta.h"
#include "prices/s_price.h"
// --- end dated prices and price rules

namespace prices {

void register_forms()
{
    // --- dated prices and price rules
    // s_price: the price list of the user's house (of a parameter package while g_custom
    // names its folder: then s_price_c); s_pmeta: the price rules of the user's house.
    forms::form_registry::add_form(QStringLiteral("s_price"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_price();
        f->start();
        return f;
    });
    forms::form_registry::add_form(QStringLiteral("s_pmeta"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_pmeta();
        f->start();
        return f;
    });
    // --- end dated prices and price rules
}

}  // namespace prices
