// window_keys: the keys of a window of buttons without a record bar (the merge and exchange
// windows, the room move tool): Escape closes it; Enter presses the button that has the
// focus, else the window's default button when it is enabled.
#pragma once

class QKeyEvent;
class QPushButton;
class nelvform;

namespace forms {

// True when the key was taken.
bool window_keys(nelvform& window, QKeyEvent* e, QPushButton* default_button = nullptr);

}  // namespace forms
