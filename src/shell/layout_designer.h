// layout_designer: the menu's entries that open the layout designer on the installation's
// report, letter, list and label layouts. Each takes its title from the screen's text row,
// switches the main toolbar off while the designer runs, lets the user choose a layout of
// its folder and keeps the layout's data environment (its queries and source) as it was, so
// a designer session changes how a layout looks, never what it reads. Folders resolve below
// the program folder through os::install_path; the working folder is never changed.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"

namespace shell {

class m_designer;

class layout_designer {
public:
    enum class what { report, letter, list, label };

    static void modify_report(nelv& n) { modify(n, what::report); }
    static void modify_letter(nelv& n) { modify(n, what::letter); }
    static void modify_list(nelv& n) { modify(n, what::list); }
    static void modify_label(nelv& n) { modify(n, what::label); }
    static void create_list(nelv& n) { create(n, what::list); }
    static void create_label(nelv& n) { create(n, what::label); }

    static void modify(nelv& n, what w);
    static void create(nelv& n, what w);

    // The folder of `w` below the program folder (lists and labels: the setting "labels");
    // empty when it cannot be resolved.
    static QString folder(nelv& n, what w);
    // The title of `w`: the "FC" row ("report01" ...), else "*** " and the row's name.
    static QString title(nelv& n, what w, bool create);

    // Hooks the program and tests set: the file chosen in the folder (empty: cancelled;
    // the default is a file dialog), the toolbar switch, and the designer's run (the default
    // shows it and waits).
    static std::function<QString(const QString& folder, bool label)> choose_file;
    static std::function<void(bool on)> toolbar;
    static std::function<bool(m_designer& d)> run_designer;

    // The maintenance routine for scripts in macro mode: in each of the folders reports\,
    // letters\, reports\journal\ and reports\pos\ below `program_folder` that exist, every
    // report layout gets the designer's "show position" setting switched off. Each file's
    // folder and name is written as a line (to the run log); a file that is no layout is
    // passed over without a message. The lines written.
    static QStringList reportc5(const QString& program_folder);
};

}  // namespace shell
