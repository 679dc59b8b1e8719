// reser_save_bar: the reservation's save (engines/reser_save.h) and its checks
// (engines/reser_validation.h) on the form's record button bar, with their warnings on the
// screen. The engines derive, check and write; this is what the form adds: the bar's hooks
// and the self-closing warning windows (m_warning, which leaves a warning out with g_warning
// 0 and logs it in the unattended program).
#pragma once

#include "framework/forms/forms_fwd.h"

namespace engines::reservation {
class reser_save;
class reser_validation;
}

namespace reservation {

// The bar's hooks children and saved_tables, and (with `validation`) checkall, so that the
// bar's save is validation, derivation and the one write in that order; also addchildbefore
// and childrenadjust where the form has none of its own (a form with its own calls
// snapshot() and childrenadjust() from them). The save's hook for adding follows the bar's
// add mode, and the warnings go to the screen, where the hosts gave none of their own: the
// save's each in a window of its own, centred, the checks' gathered in one at the left edge.
void attach_save(nelvbtns& bar, engines::reservation::reser_save& save, engines::reservation::reser_validation* validation = nullptr);

}  // namespace reservation
