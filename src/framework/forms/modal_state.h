// What a modal window does to the main window around it: while it is open the main toolbar's
// buttons are off, the reservation search bar is disabled and shortcut menus are closed; when
// it closes the status-bar message is cleared and, when the window was asked to release
// them, toolbar and search bar come back. A box opened from another modal window leaves them
// off, because that window gives them back itself.
//
// The shell connects its toolbar, search bar, menus and status bar here; without a shell (in
// tests, in the unattended program) the calls do nothing.
#pragma once

#include <functional>

namespace forms {

class modal_state {
public:
    struct hooks {
        std::function<void(bool on)> toolbar;     // main toolbar buttons on or off
        std::function<void(bool on)> search_bar;  // reservation search bar enabled
        std::function<void()> close_menus;        // shortcut menus closed
        std::function<void()> clear_status;       // status-bar message cleared
    };
    static void set_hooks(hooks h);

    static void opening();                       // a modal window opens
    static void closing(bool release_toolbar);   // it closes
    // The toolbar's state as the hooks were last told (true before any modal window).
    static bool toolbar_on();
};

}  // namespace forms
