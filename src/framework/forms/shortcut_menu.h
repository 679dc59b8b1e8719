// shortcut_menu: the right-click menus forms share, built apart from showing them.
//
// A menu is a list of entries in the order they were defined; an entry has a number that
// names it (for its mark, its action, its sub-menu) and never places it. definebar() asks
// the configuration access for the entry's "MU" row and adds the entry only when the row
// gives a text the signed-on user may see; a hidden entry therefore never gets an action.
// Sub-menus are lists of the same kind under their own names ("shortcut1", "shortcut2"),
// defined before the menu is shown.
//
// The texts come from the screen's configuration access (the main window's, form "screen",
// then the blank form, never a pool) once the main window has made it known; a program
// without one (the unattended program, a test) hands its own.
//
// show() shows the menu once at a place on the screen, waits for one choice and runs the
// chosen entry's action; Escape or a click elsewhere runs nothing. In the unattended program
// nothing shows and nothing runs, so every menu gives its starting value. choose() runs an
// entry as a user's choice would, without showing anything.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"

class QPoint;

namespace forms {

class shortcut_menu {
public:
    static inline const QString main_name = QStringLiteral("shortcut");

    struct entry {
        int bar = 0;
        QString key;
        QString text;
        bool divider = false;          // a divider row ("-")
        bool checked = false;
        bool enabled = true;
        QString submenu;               // the name of the sub-menu it opens
        std::function<void()> action;  // none: choosing it only closes the menu
    };

    explicit shortcut_menu(nelv& config);

    // Adds entry `bar` with the text of row `key` to `menu`; false (nothing added) when the
    // row is missing, deleted, blank or hidden from the user.
    bool definebar(int bar, const QString& key, const QString& menu = main_name);
    // An entry whose text the caller gives (the record-bar menu shows button captions).
    void add(int bar, const QString& text, const QString& menu = main_name);

    // Set on an entry that was added; nothing for one that was not.
    void mark(int bar, bool on, const QString& menu = main_name);
    void on_choose(int bar, std::function<void()> action, const QString& menu = main_name);
    void set_submenu(int bar, const QString& submenu, const QString& menu = main_name);
    void set_enabled(int bar, bool on, const QString& menu = main_name);

    const std::vector<entry>& entries(const QString& menu = main_name) const;
    const entry* find(int bar, const QString& menu = main_name) const;
    // The entries' numbers in display order, dividers as 0 ("1,2,0,9"), for logs and tests.
    QString layout(const QString& menu = main_name) const;

    // Shows the menu at `where` (global position) and runs the chosen entry; true when an
    // entry was chosen. Nothing shows in the unattended program or for a menu without a
    // choosable entry.
    bool show(const QPoint& where);
    // Runs entry `bar` of `menu` as if chosen; false when it is absent, disabled, a divider
    // or a sub-menu.
    bool choose(int bar, const QString& menu = main_name);

    nelv& config() const { return n_; }

    // Tests and programs that drive forms: while set, show() asks it in the user's place
    // (the menu as built; the answer: the menu and the entry chosen, bar 0 for none) and
    // shows nothing.
    struct choice {
        QString menu = main_name;
        int bar = 0;
    };
    using responder = std::function<choice(const shortcut_menu&)>;
    static void set_responder(responder r);

    // The screen's configuration access; the main window sets it while it lives.
    static nelv* screen();
    static void set_screen(nelv* n);
    // The screen's when there is one, else `fallback`.
    static nelv& config_or(nelv& fallback);

private:
    entry* find_mutable(int bar, const QString& menu);

    nelv& n_;
    std::map<QString, std::vector<entry>> menus_;
};

}  // namespace forms
