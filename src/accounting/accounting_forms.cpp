#include "accounting/accounting_forms.h"

#include "accounting/s_acc.h"
#include "accounting/s_dta.h"
#include "accounting/s_suppli.h"
#include "framework/forms/form_registry.h"

namespace accounting {

void register_forms()
{
    // s_acc: the accounting transactions of the user's house, without arguments.
    forms::form_registry::add_started<s_acc>(QStringLiteral("s_acc"));
    // s_suppli: the suppliers of the user's house; with (organisation, house, input, calling
    // form) the picker that pastes a supplier number into the input named on the calling form
    // (a form object). Opened while g_custom names a parameter package folder it edits the
    // package's suppliers.
    forms::form_registry::add_picker<s_suppli>(QStringLiteral("s_suppli"));
    // s_dta: the payment orders of the user's house, without arguments.
    forms::form_registry::add_started<s_dta>(QStringLiteral("s_dta"));
}

}  // namespace accounting
