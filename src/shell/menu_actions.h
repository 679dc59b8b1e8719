// What the menu and the toolbar need of the program: whether an entry's form or command
// exists, running it, and the conditions under which an entry is shown disabled.
#pragma once

#include <functional>

#include <QString>

#include "shell/menu_table.h"

namespace shell {

struct menu_actions {
    std::function<bool(const QString& action)> available;
    std::function<void(const QString& action)> run;
    std::function<bool(menu_skip skip, const QString& action)> skipped;
};

// An entry's texts from its "MU" row, when the signed-on user may see it.
struct menu_texts {
    QString label;     // prompt
    QString shortcut;  // `header`: the key and the text shown for it
    QString status;    // `errorm`: the status-bar message
};

}  // namespace shell
