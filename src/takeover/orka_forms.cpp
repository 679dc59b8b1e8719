#include "desk_api/reser_pool.h"
#include "framework/forms/form_registry.h"
#include "takeover/takeover_forms.h"
#include "takeover/w_hqorka.h"

namespace takeover {

void register_orka_forms()
{
    // w_hqorka: the Orka migration, from the main menu, without parameters. Opening it lets go
    // of the hidden reservation forms that are not being edited.
    forms::form_registry::add_form(QStringLiteral("w_hqorka"), [](std::span<const xbase::value>) -> nelvform* {
        desk_api::reser_pool::as_reser().release_reser_hide();
        auto* f = new w_hqorka();
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->start();
        return f;
    });
}

}  // namespace takeover
