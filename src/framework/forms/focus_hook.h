// on_focus_in: a step run each time a widget gets the focus, for the widgets that are no
// form control of the builder's (whose own `entered` step does it): a plain list, a button.
#pragma once

#include <functional>

class QWidget;

namespace forms {

// `step` runs whenever `w` gets the focus, as long as `w` lives.
void on_focus_in(QWidget* w, std::function<void()> step);

}  // namespace forms
