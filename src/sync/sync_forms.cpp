#include "sync/sync_forms.h"

#include "framework/forms/form_registry.h"
#include "sync/form_billing.h"
#include "sync/m_internet.h"
#include "engines/sync/operations.h"

using namespace engines::sync;

namespace channels {

void register_forms()
{
    register_operations();
    install_form_billing();
    // m_internet: (automatic flag) the synchronisation form; with .T. it runs once as soon as
    // it is shown and closes itself (kovauto), without it it waits for its start button.
    forms::form_registry::add_form(QStringLiteral("m_internet"), [](std::span<const xbase::value> args) -> nelvform* {
        const bool autorun = !args.empty() && args[0].is_logical() && args[0].logical();
        auto* f = new m_internet(autorun);
        f->start();
        return f;
    });
}

}  // namespace channels
