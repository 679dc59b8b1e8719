// The standard text-editing commands of the Edit menu (and of a field's shortcut menu):
// "#undo", "#redo", "#cut", "#copy", "#paste", "#selectall", "#clear". Each acts once on the
// field that has the focus, through the field's own operation; none sends key presses, which
// would reach the menu's own shortcut again. A command is offered only where the field can
// carry it out: a selection for cut and copy, an editable field for paste, and so on.
#pragma once

#include <QString>

class QWidget;

namespace forms {

class edit_commands {
public:
    static bool is_command(const QString& command);
    // True when `command` would change or copy something in `w` (the focus widget, or the
    // line edit inside it); false for unknown commands and for widgets without text.
    static bool can(const QString& command, QWidget* w);
    // Carries the command out once; false (and nothing done) where `can` is false.
    static bool run(const QString& command, QWidget* w);
};

}  // namespace forms
