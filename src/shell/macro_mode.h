// Macro mode: hqdesk started with a macro name (argument 5) in an installation that allows
// macros (setting "macro" "Y") runs the script macros/<name>.txt without sign-on, menu or
// dialogs, as user "*MACRO" with level "30", and ends. Errors go to the unattended handler
// (the record in hqdeskerror.txt, no dialog).
//
// A name keeps only letters, digits, "_" and "-" (after a trailing ".txt" is dropped), so it
// can never name a file outside the folder macros.
//
// Scripts open forms with `macrorunform(form, arguments)`: a form registered in
// form_registry with a maker, made and started hidden, returned as a handle (form_object);
// `arguments`, when text, is the form's argument list as a script writes it ("cCode, 3"),
// evaluated in the script's variables when the form opens. Forms still open when the script
// ends are closed then, whatever still holds them.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/expr/expr_fwd.h"

namespace shell {

class macro_mode {
public:
    static QString clean_name(const QString& name);
    static QString script_file(const QString& program_folder, const QString& name);
    // Runs the script in `ctx` (the program's globals are its variables); false when the
    // file does not exist. An error is raised to the error handler in force.
    static bool run(const QString& program_folder, const QString& name, expr::context& ctx);
    // The whole macro start: identity, unattended handler and no dialogs, script.
    static bool run(const QString& program_folder, const QString& name);
};

}  // namespace shell
