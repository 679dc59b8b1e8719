// The steps of the control protocol as the keyboard and mouse run them: entering a control
// runs When (refused: the focus moves on) and GotFocus; leaving it runs the confirm step
// (the value to the control source, Valid, LostFocus), and a refused Valid takes the focus
// back. The framework's input controls call these from their focus events, so that a user
// and code that drives a form go through the same steps.
#pragma once

#include "framework/forms/forms_fwd.h"

class QFocusEvent;
class QWidget;

namespace forms {

class user_steps {
public:
    // From focusInEvent: false when When refused and the focus was passed on.
    static bool focus_in(form_control& c, QFocusEvent* e);
    // From focusOutEvent: false when Valid refused and the focus returns.
    static bool focus_out(form_control& c, QFocusEvent* e);
    // The control whose Valid has just refused its value and which takes the focus back as
    // soon as the event loop turns (nullptr when none): a button pressed by key right after
    // leaving it does not act, as a click on it would not.
    static QWidget* taking_focus_back();
};

}  // namespace forms
