#include "prices/prices_forms.h"

#include "framework/forms/form_registry.h"
#include "prices/code_editors.h"
#include "prices/m_price.h"
#include "prices/s_internet.h"
#include "prices/s_pmeta.h"
#include "prices/s_price.h"

namespace prices {

namespace {

template <class Editor>
nelvform* make_editor(std::span<const xbase::value>)
{
    auto* f = new Editor();
    f->start();
    return f;
}

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

}  // namespace

void register_forms()
{
    // rate codes, guest categories, guarantee codes
    forms::form_registry::add_form(QStringLiteral("c_code_b94"), make_editor<c_code_b94>);
    forms::form_registry::add_form(QStringLiteral("c_code_b92"), make_editor<c_code_b92>);
    forms::form_registry::add_form(QStringLiteral("c_code_b93"), make_editor<c_code_b93>);

    // s_price: the price list of the user's house (of a parameter package while g_custom
    // names its folder: then s_price_c); s_pmeta: the price rules of the user's house.
    forms::form_registry::add_form(QStringLiteral("s_price"), make_editor<s_price>);
    forms::form_registry::add_form(QStringLiteral("s_pmeta"), make_editor<s_pmeta>);

    // m_price: (organisation, house) recalculates that house's formula prices, blank the
    // user's house; it works once shown and closes by itself.
    forms::form_registry::add_form(QStringLiteral("m_price"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_price(text_arg(args, 0), text_arg(args, 1));
        f->start();
        return f;
    });
    // s_internet: the channel connections of every house, without parameters.
    forms::form_registry::add_form(QStringLiteral("s_internet"), make_editor<s_internet>);
}

}  // namespace prices
