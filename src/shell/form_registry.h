// The forms the main menu and the toolbar can open, by form name. A form's library adds
// itself with one line (form_registry::add("s_guest", ...)); a menu entry whose form is not
// registered is shown disabled.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <vector>

#include <QString>

#include "platform/xbase/value.h"

class QWidget;
class nelvform;

namespace shell {

class main_window;

class form_registry {
public:
    // Opens the form from the main menu (modeless in the main window, or as a modal dialog).
    using opener = std::function<void(main_window&)>;

    static void add(const QString& form, opener open);
    // A form that can also be opened without being shown (by a macro): `make` builds and
    // starts it with the caller's arguments and returns it hidden (nullptr when it could not
    // start); the menu's opener then shows what it made.
    using maker = std::function<nelvform*(std::span<const xbase::value> args)>;
    static void add_form(const QString& form, maker make);
    static bool can_make(const QString& form);
    // The form made hidden, nullptr when `form` is not registered with a maker or did not
    // start. The caller owns it.
    static nelvform* make(const QString& form, std::span<const xbase::value> args);
    static bool has(const QString& form);
    static bool open(const QString& form, main_window& w);  // false when not registered
    static void remove(const QString& form);                // tests

    // Work a form library does once the main menu stands after a sign-on (the windows a
    // setting opens at start); run in the order added.
    using start_step = std::function<void(main_window&)>;
    static void add_start(start_step step);
    static void run_start(main_window& w);

private:
    static std::map<QString, opener>& forms();
    static std::map<QString, maker>& makers();
    static std::vector<start_step>& start_steps();
};

}  // namespace shell
