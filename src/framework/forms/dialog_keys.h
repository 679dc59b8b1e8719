// dialog_keys: Escape and Enter in a dialog, one road for every dialog and window of buttons.
// Escape closes it (or does the dialog's own cancel). Enter on an enabled button presses that
// button; elsewhere it does the dialog's Enter action, or presses its default button when that
// is enabled. A dialog states only where it differs.
#pragma once

#include <functional>

class QKeyEvent;
class QPushButton;
class QWidget;

namespace forms {

struct dialog_keys {
    std::function<void()> escape = {};     // empty: the dialog closes
    std::function<void()> enter = {};      // Enter off a button; empty: the default button
    QPushButton* default_button = nullptr; // with it, Enter off a button is always taken
    std::function<bool()> enter_if = {};   // Enter counts only while this holds (empty: always)
    std::function<bool()> active = {};     // both keys count only while this holds (a run holds them)
    bool buttons = true;                   // Enter on an enabled push button presses it
    bool plain_escape = false;             // Escape only without a modifier
    bool plain_enter = true;               // Enter only without a modifier
};

// True when the key was taken; otherwise it is the form's.
bool take_dialog_key(QWidget& dialog, QKeyEvent* e, const dialog_keys& keys = {});

}  // namespace forms
