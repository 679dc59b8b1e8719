#include "prices/prices_forms.h"

#include "framework/forms/form_registry.h"
#include "prices/code_editors.h"

// --- dated prices and price rules
#include "prices/s_pmeta.h"
#include "prices/s_price.h"
// --- end dated prices and price rules

namespace prices {

namespace {

template <class Editor>
nelvform* make_editor(std::span<const xbase::value>)
{
    auto* f = new Editor();
    f->start();
    return f;
}

}  // namespace

void register_forms()
{
    // rate codes, guest categories, guarantee codes
    forms::form_registry::add_form(QStringLiteral("c_code_b94"), make_editor<c_code_b94>);
    forms::form_registry::add_form(QStringLiteral("c_code_b92"), make_editor<c_code_b92>);
    forms::form_registry::add_form(QStringLiteral("c_code_b93"), make_editor<c_code_b93>);

    // --- dated prices and price rules
    // s_price: the price list of the user's house (of a parameter package while g_custom
    // names its folder: then s_price_c); s_pmeta: the price rules of the user's house.
    forms::form_registry::add_form(QStringLiteral("s_price"), make_editor<s_price>);
    forms::form_registry::add_form(QStringLiteral("s_pmeta"), make_editor<s_pmeta>);
    // --- end dated prices and price rules
}

}  // namespace prices
