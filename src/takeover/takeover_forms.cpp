/*
 * Registers the Orka form and the cash forms in one call.
 */
#include "takeover/takeover_forms.h"

namespace takeover {

void register_forms()
{
    register_orka_forms();
    register_cash_forms();
}

}  // namespace takeover
