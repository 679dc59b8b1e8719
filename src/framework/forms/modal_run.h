// run_modal: shows a modal form and waits until it is closed, the events of the program
// going on meanwhile (the caller's code resumes after the dialog as after a modal call).
// In the unattended program nothing is shown and nothing waits.
#pragma once

class nelvform;

namespace forms {

void run_modal(nelvform& f);

}  // namespace forms
