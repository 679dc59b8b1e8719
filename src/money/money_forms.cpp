#include "money/money_forms.h"

#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"

// --- count-sheet rows and the card log
#include "money/s_cc.h"
#include "money/s_countca.h"
// --- end count-sheet rows and the card log

// --- desk definitions
#include "money/c_code_b8.h"
// --- end desk definitions

// --- money count
#include "money/cash_count_page.h"
#include "money/s_count.h"
// --- end money count

namespace money {

void register_forms()
{
    // --- money count
    // The count page "cash" of the shift form and the stand-alone count.
    register_cash_count_page();
    // s_count: the stand-alone count. Without arguments for the workstation's desk of the
    // user's house (the menu, and hidden for the drawer alone); with organisation, house,
    // desk and the calling form (a form_object) for the caller's amount.
    forms::form_registry::add_form(QStringLiteral("s_count"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new s_count();
        f->start();
        if (args.size() >= 3) {
            nelvform* caller = nullptr;
            if (args.size() >= 4 && args[3].type() == xbase::kind::object)
                if (const auto o = std::dynamic_pointer_cast<const forms::form_object>(args[3].as_object()); o)
                    caller = o->form();
            f->call(args[0].text(), args[1].text(), args[2].text(), caller);
        }
        return f;
    });
    // --- end money count

    // --- count-sheet rows and the card log
    // s_countca: the count-sheet rows of the installation, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("s_countca"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_countca();
        f->start();
        return f;
    });
    // s_cc: the card log of the user's house, read-only, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("s_cc"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_cc();
        f->start();
        return f;
    });
    // --- end count-sheet rows and the card log

    // --- desk definitions
    // c_code_b8: the desk definitions (code list "posd"), opened without arguments.
    forms::form_registry::add_form(QStringLiteral("c_code_b8"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new c_code_b8();
        f->start();
        return f;
    });
    // --- end desk definitions
}

}  // namespace money
