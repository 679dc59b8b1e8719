/*
 * Registers one creator for each cash variant under the name cash_form_name() gives it. A creator
 * either refuses with a message and returns nullptr, or hands out a started w_hqnelv built for its
 * variant.
 */
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "takeover/takeover_forms.h"
#include "takeover/w_hqnelv.h"

using namespace engines::takeover;

namespace takeover {

void register_cash_forms()
{
    // No menu names them: the command window starts them by name, for administrators only.
    for (engines::takeover::cash::variant v : {engines::takeover::cash::variant::one, engines::takeover::cash::variant::two, engines::takeover::cash::variant::three}) {
        forms::form_registry::add_form(cash_form_name(v), [v](std::span<const xbase::value>) -> nelvform* {
            // The levels compare as strings, character by character: "20" is refused, "30" and
            // "35" pass. convert() checks the level again.
            if (framework::g().user.g_seclevel < QLatin1String("30")) {
                forms::messages::tell(QStringLiteral("Fehler"),
                                      QStringLiteral("Die Datenübernahme ist Administratoren (Sicherheitsstufe 30) vorbehalten."),
                                      forms::notice_icon::warning);
                return nullptr;
            }
            auto* f = new w_hqnelv(v);
            f->start();
            return f;
        });
    }
}

}  // namespace takeover
