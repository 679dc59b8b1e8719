// admin_level: the data administration's forms are for administrators (security level 30 and
// above); each asks at its opening and again before it changes anything, so a form reached by
// name (the command window, a macro) is held to the same level as one opened from the menu.
#pragma once

class QWidget;

namespace admin {

// True when the signed-on user may; otherwise tells so over `parent` and gives false.
bool admin_level(QWidget* parent, const char* source);

}  // namespace admin
