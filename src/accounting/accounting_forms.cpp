#include "accounting/accounting_forms.h"

#include "accounting/s_acc.h"
#include "framework/forms/form_registry.h"

namespace accounting {

void register_forms()
{
    // s_acc: the accounting transactions of the user's house, without arguments.
    forms::form_registry::add_form(QStringLiteral("s_acc"), [](std::span<const xbase::value>) -> nelvform* {
        auto* f = new s_acc();
        f->start();
        return f;
    });
}

}  // namespace accounting
