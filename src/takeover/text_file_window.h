// The end of a takeover run: a text file it wrote (errors.txt, extras-orka.txt) opened in a
// modeless text window, the program going on without waiting.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"

namespace takeover {

// Opens `path` in a text window named `form_name` (its caption from that form's "FC" row);
// a file that cannot be read shows its error in the window instead. Returns the window.
text_window* show_text_file(const QString& form_name, const QString& path);

}  // namespace takeover
