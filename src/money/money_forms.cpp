#include "money/money_forms.h"

#include "framework/forms/form_registry.h"

// --- count-sheet rows and the card log
#include "money/s_cc.h"
#include "money/s_countca.h"
// --- end count-sheet rows and the card log

// --- desk definitions
#include "money/c_code_b8.h"
// --- end desk definitions

// --- movements between desks
#include "money/s_move.h"
// --- end movements between desks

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

    // --- movements between desks
    // s_move: movements of money and goods between the desks of a house, opened without arguments.
    forms::form_registry::add_form(QStringLiteral("s_move"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_move();
        f->start();
        return f;
    });
    // --- end movements between desks
}

}  // namespace money
