// ole: the document automation of a documents form. For the current attached-document row
// (`s_auto`, positioned by the form) and an action code it runs what `c_autocode` holds for
// the document's type and that code, or, without a script, hands the file to the desktop:
//
//   code  sent when                                  without a script
//   "1"   a record was saved, no new file copied     nothing
//   "2"   edit button                                open
//   "3"   saved after its file was copied in         the desktop's default action
//   "5"   display button                             open
//   "6"   print button                               print
//
// A script whose first line begins with "#" names a desktop verb ("#open", "#print", or
// "#mail": a new message with the document attached); one beginning
// with "*" runs whole as one script (its "LPARAMETERS name" receives the form); any other
// runs line by line, each line one command, until the first empty line. Scripts run in the
// evaluator with the program's globals, the fields of the form's cursors (read-only), the
// form as `thisform`, and:
//   olefile()                      the document's full file name
//   oleopen(verb [, file])         the file (the document by default) to the desktop
//   olerun(program [, arg ...])    a program started with each argument as one argument
//   olemail(address [, subject [, body]])  a new message with the document attached
// A file named by a script is a name below the program folder (through os::install_path)
// or an absolute name. olerun starts only a program of the general setting "olerun" (names
// separated by ";"): a bare name the system finds when the list holds that bare name, a name
// with a folder when it is the file a listed name with a folder gives; with no setting no
// program starts. Nothing a script evaluates becomes a command line; refusals and starts
// go to the run log.
//
// Errors of a method are shown in the box "Nelv OLE Application - Error" and the method goes
// on with its next step, so the remaining lines of a script still run.
#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/expr/expr_fwd.h"
#include "platform/expr/program.h"
#include "platform/xbase/value.h"

namespace expr {
class object_registry;
}  // namespace expr

namespace forms {

class ole {
public:
    explicit ole(nelvform& host);
    ~ole();
    ole(const ole&) = delete;
    ole& operator=(const ole&) = delete;

    bool olestarted = false;  // a script was run line by line

    // Performs `code` for the current s_auto row of the host's session; always true.
    bool oleexe(const QString& code);
    // Runs `script` (outside any document: the mail script of the e-mail answer) as one
    // script whose "LPARAMETERS a, b, ..." names receive `values` in order, as data: a value
    // is never read as code. False when the script is empty.
    bool run_with(const QString& script, const std::vector<xbase::value>& values, const QString& method);
    // Runs `script` as one script whose "LPARAMETERS name" receives the host form (the
    // export dialog's mail script). False when the script is empty.
    bool run_form_script(const QString& script, const QString& method);
    // Runs one command line of a script (`line`: its number, for the error box).
    void oleline(const QString& command, int line = 1);
    // The class's error box: the message, then the number, method and line.
    void Error(int number, const QString& method, int line, const QString& message = {});

    // The script of the first c_autocode row whose key (type, command, subtype) begins with
    // the key of `fields`, the first of those; empty when there is none. Throws db::error
    // when the table cannot be read.
    static QString find_script(db::session& s, const std::vector<xbase::value>& fields);
    // Where relative document and program names are found: the program folder.
    static QString base_folder();
    // The full name of `name` as the rules above allow it; empty when refused.
    static QString checked_file(const QString& name);
    // The error box's text (also what the unattended program's run log gets).
    static QString error_text(int number, const QString& method, int line, const QString& message);

private:
    expr::context& context();
    QString document_file() const;
    QStringList allowed_programs() const;
    QString allowed_program(const QString& name) const;  // empty when not allowed  // the current row's file, blanks trimmed, joined
    void run_script(const QString& text, const QString& method, int first_line);

    nelvform& host_;
    std::unique_ptr<expr::context> ctx_;
    std::unique_ptr<expr::object_registry> objects_;
    QHash<QString, expr::program> programs_;
};

}  // namespace forms
