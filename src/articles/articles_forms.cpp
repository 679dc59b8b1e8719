#include "articles/articles_forms.h"

#include "framework/forms/form_registry.h"

// --- parameter package exchange
#include "articles/w_items.h"
// --- end parameter package exchange

// --- the outside cash program's link
#include "articles/cash_link_forms.h"
// --- end the outside cash program's link

namespace articles {

void register_forms()
{
    // --- parameter package exchange
    // w_items: the parameter package form, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("w_items"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new w_items();
        f->start();
        return f;
    });
    // --- end parameter package exchange

    // --- the outside cash program's link
    register_cash_link_forms();
    // --- end the outside cash program's link
}

}  // namespace articles
