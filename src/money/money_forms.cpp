#include "money/money_forms.h"

#include "framework/forms/form_registry.h"

// --- count-sheet rows and the card log
#include "money/s_cc.h"
#include "money/s_countca.h"
// --- end count-sheet rows and the card log

// --- desk definitions
#include "money/c_code_b8.h"
// --- end desk definitions

// --- guest-ledger cut-off
#include "money/s_gledger.h"
// --- end guest-ledger cut-off

// --- invoice statements
#include "money/r_invoice.h"
// --- end invoice statements

namespace money {

void register_forms()
{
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

    // --- guest-ledger cut-off
    // s_gledger: the guest-ledger cut-off of the user's house, opened without arguments; it
    // does not open ("msgbox83" told) when the house's counter row "gledger" is missing,
    // holds no date or is held by another workstation.
    forms::form_registry::add_form(QStringLiteral("s_gledger"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_gledger();
        f->start();
        if (!f->opened()) {
            delete f;
            return nullptr;
        }
        return f;
    });
    // --- end guest-ledger cut-off

    // --- invoice statements
    // r_invoice: the invoice statements of the user's house, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("r_invoice"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new r_invoice();
        f->start();
        return f;
    });
    // --- end invoice statements
}

}  // namespace money
