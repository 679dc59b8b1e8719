// run_modal: shows a modal form and waits until it is closed, the events of the program
// going on meanwhile (the caller's code resumes after the dialog as after a modal call).
// In the unattended program nothing is shown and nothing waits. The form opens centred over
// `over`, the form that asks (the active window when none is given).
#pragma once

#include "framework/forms/forms_fwd.h"

class QWidget;

namespace forms {

void run_modal(nelvform& f, QWidget* over = nullptr);

}  // namespace forms
