#include "prices/prices_forms.h"

#include "framework/forms/form_registry.h"
#include "prices/code_editors.h"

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
}

}  // namespace prices
