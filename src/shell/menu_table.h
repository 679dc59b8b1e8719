// The main menu's definition: one row per pad and entry, in menu order. A row names the
// text row that words it (section "MU" of c_label, which also decides who sees it), the
// pad it belongs to, what it opens or runs, the condition under which it exists, the
// condition under which it is shown disabled, and its picture. An action is a form name
// (opened through the form registry) or a command "#name" of the main window; an entry
// whose form or command this program does not have is shown disabled with its text.
// Enabling an entry is one line: registering its form.
#pragma once

#include <vector>

#include <QString>

namespace shell {

enum class menu_when {
    always,
    own_cash,     // g_old1 "0": the house runs its own cash desk
    linked_cash,  // g_old1 "1": linked to the outside cash program
    floppy,       // g_old1 "2": the old stand-alone mode
    aroom,        // the user may allocate rooms automatically
};

enum class menu_skip {
    never,
    open,             // while the entry's own form is open
    output_open,      // while a layout designer or report preview ("output") is open
    viewlog_open,     // while a change-log viewer ("viewlog") is open
    borderless,       // while the active window has no border
    focus,            // while the field that has the focus cannot carry the command out
};

struct menu_row {
    const char* key;      // text row, also the object name of the action
    const char* pad;      // the pad's key; equal to `key` for the pad itself
    const char* action;   // form name, "#command", "-" separator; empty = the pad itself
    menu_when when = menu_when::always;
    menu_skip skip = menu_skip::never;
    const char* picture = "";

    bool is_pad() const;
    bool is_separator() const;
    bool is_command() const;
};

class menu_table {
public:
    static const std::vector<menu_row>& rows();
    static const menu_row* find(const QString& key);
    // The condition of a row for the signed-on user and the installation's cash mode.
    static bool exists_for(const menu_row& r, const QString& old1, bool aroom);
};

}  // namespace shell
