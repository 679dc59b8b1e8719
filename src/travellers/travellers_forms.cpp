#include "travellers/travellers_forms.h"

#include <QTimer>

#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "travellers/c_autoc.h"
#include "travellers/m_auto.h"
#include "travellers/m_part.h"
#include "travellers/m_scandoc.h"

namespace travellers {

namespace {

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

// The arguments (org, firm, ident, reg, guest) of the windows opened for a reservation's guest.
guest_of_reservation guest_of(std::span<const xbase::value> args)
{
    return {text_arg(args, 0), text_arg(args, 1), text_arg(args, 2), text_arg(args, 3), text_arg(args, 4)};
}

// The form, started and through its opening steps; nullptr when it does not open.
template <class Form>
nelvform* opened(Form* f)
{
    f->start();
    if (!f->opening()) {
        delete f;
        return nullptr;
    }
    f->setAttribute(Qt::WA_DeleteOnClose);
    return f;
}

}  // namespace

void register_forms()
{
    using forms::form_registry;
    // m_part (org, firm, ident, reg, customer): not made when the house, the reservation or
    // scanning is missing; made to close at once after the message that says why.
    form_registry::add_form(QStringLiteral("m_part"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = static_cast<m_part*>(opened(new m_part(guest_of(args))));
        if (f && f->closing)
            QTimer::singleShot(0, f, [f] { f->close(); });
        return f;
    });
    // m_auto (house org, firm, kind "RG"/"GG"/"SU", identity, reservation org, firm).
    form_registry::add_form(QStringLiteral("m_auto"), [](std::span<const xbase::value> args) -> nelvform* {
        const auto t = [&args](size_t i) { return text_arg(args, i); };
        return opened(new m_auto(t(0), t(1), t(2), t(3), t(4), t(5)));
    });
    // c_autocode: the scripts' editor, for level 30 and above; a lower level is told so.
    form_registry::add_form(QStringLiteral("c_autocode"), [](std::span<const xbase::value>) -> nelvform* {
        if (!c_autoc::may_edit(framework::g().user.g_seclevel)) {
            forms::messages::tell(QStringLiteral("Automation scripts"),
                                  QStringLiteral("The automation scripts are edited from level 30 on."),
                                  forms::notice_icon::warning);
            return nullptr;
        }
        auto* f = new c_autoc;
        f->start();
        return f;
    });
    // m_scandoc (org, firm, ident, reg, guest): modal; its answer goes to the traveller form.
    form_registry::add_form(QStringLiteral("m_scandoc"), [](std::span<const xbase::value> args) -> nelvform* {
        return opened(new m_scandoc(guest_of(args)));
    });
}

}  // namespace travellers
