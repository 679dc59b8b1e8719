// administrator: the tools for administrators (security level 30 and above) ask at their
// opening and again before they change anything, so a form reached by name (the command
// window, a macro) is held to the same level as one opened from the menu.
#pragma once

class QWidget;

namespace forms {

// True when the signed-on user may; otherwise tells so over `parent` and gives false.
bool administrator(QWidget* parent, const char* source);

}  // namespace forms
