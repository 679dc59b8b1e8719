#include "keycards/keycards_forms.h"

#include "framework/forms/form_registry.h"
#include "framework/forms/house_pickers.h"
#include "keycards/m_card.h"
#include "keycards/s_card.h"

namespace keycards {

void register_forms()
{
    using forms::form_registry;
    // s_card: house and key of a reservation (the reservation form), or none: the cards
    // without reservation of the desk's house (the main menu), the user's house where the
    // user has one, as every other form opened from the menu.
    form_registry::add_form(QStringLiteral("s_card"), [](std::span<const xbase::value> args) -> nelvform* {
        const auto text = [&args](size_t i) { return i < args.size() && args[i].is_text() ? args[i].text() : QString(); };
        const bool given = args.size() >= 3;
        auto* f = new s_card(given ? text(0) : forms::house_pickers::start_org(), given ? text(1) : forms::house_pickers::start_firm(),
                             given ? text(2) : QStringLiteral("ID"));
        f->start();
        return f;
    });
    form_registry::add_started<m_card>(QStringLiteral("m_card"));
}

}  // namespace keycards
