#include "prices/prices_forms.h"

#include "framework/forms/form_registry.h"

// --- formula prices and channel connections
#include "prices/m_price.h"
#include "prices/s_internet.h"
// --- end formula prices and channel connections

namespace prices {

// --- formula prices and channel connections
namespace {

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

void register_formula_and_channel_forms()
{
    // m_price: (organisation, house) recalculates that house's formula prices, blank the
    // user's house; it works once shown and closes by itself.
    forms::form_registry::add_form(QStringLiteral("m_price"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_price(text_arg(args, 0), text_arg(args, 1));
        f->start();
        return f;
    });
    // s_internet: the channel connections of every house, without parameters.
    forms::form_registry::add_form(QStringLiteral("s_internet"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_internet();
        f->start();
        return f;
    });
}

}  // namespace
// --- end formula prices and channel connections

void register_forms()
{
    // --- formula prices and channel connections
    register_formula_and_channel_forms();
    // --- end formula prices and channel connections
}

}  // namespace prices
