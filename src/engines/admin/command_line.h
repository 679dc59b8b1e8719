// command_line: one statement of the command window, run in the evaluator's statement mode
// against the procedures this program was built with, and nothing else: the evaluator reaches
// no file, process or network, a procedure is found only among those registered here
// (procedures()), and a form only among the registered forms (the form library's opener).
//
//   DO FORM name [WITH a, b]   opens the form `name` (its arguments evaluated first)
//   DO name [WITH a, b]        runs a registered procedure
//   oVarnak.method(...)        the change log's methods (the audit trail installs them)
//   = expression               evaluates and drops the result
//   ? expression               evaluates and prints the result
//   anything else              a statement of the script language (an assignment, IF ...)
//
// Each statement is handed to `audit` before it runs (the audit trail records it there), as
// typed but for its secrets: the literals given to a password-like name are masked (masked()).
// Errors are expr::syntax_error and expr::runtime_error, which the window shows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/expr/context.h"

namespace engines::admin {

class command_line {
public:
    struct hooks {
        // Opens a registered form; false when no form of that name is registered.
        std::function<bool(const QString& form, const std::vector<xbase::value>& args)> open_form;
        // Shows what "?" prints.
        std::function<void(const QString& text)> print;
        // Sees every statement before it runs.
        std::function<void(const QString& statement)> audit;
        // The window's data session: the recording and the objects work in it (none: neither).
        db::session* session = nullptr;
    };

    explicit command_line(hooks h);
    ~command_line();

    // The procedures every command window offers, by lower-case name; the libraries of the
    // program add theirs at start (the maintenance programs, the change log's object).
    static std::map<QString, expr::function_with_context>& procedures();
    // The recording of every statement a window runs (the audit trail installs it); a
    // window's own `audit` hook comes first.
    static std::function<void(db::session& s, const QString& statement)>& recorder();
    // The programs an administrator runs by name (`DO name [WITH ...]`: the maintenance
    // programs, the older data fixes): each works in the window's session and gives its
    // output lines, which the window prints one by one. The libraries add theirs at start.
    using program = std::function<QStringList(db::session& s, std::span<const xbase::value> args)>;
    static std::map<QString, program>& programs();
    // Objects a library puts into every window's context (the audit trail's oVarnak), working
    // in the window's session.
    static std::vector<std::function<void(expr::context&, db::session&)>>& objects();

    // Runs one statement (blank: nothing). Throws the evaluator's errors.
    void run(const QString& statement);

    expr::context& context() { return ctx_; }

    // The statement as the log keeps it: every text or number literal that follows a
    // password-like name (one holding "pass", "pwd", "secret", "token", "credential" or
    // "phrase", as a variable, property, argument or a setting's name in quotes) becomes
    // '*****', up to the next other name or the statement's end; all else stays as typed, so
    // the log still tells what was run. A statement the lexer cannot read has every quoted
    // run masked when a password-like name occurs in it.
    static QString masked(const QString& statement);
    static bool password_like(QStringView name);

private:
    hooks h_;
    expr::context ctx_;
};

}  // namespace engines::admin
