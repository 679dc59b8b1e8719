/*
 * Builds one evaluator context per window from process-wide registries, then sends each statement
 * down one of four ways: form opening, printing, silent evaluation or compiled script. The
 * constructor walks the registries once, so procedures, programs and objects must be registered
 * before the window is built; the recorder is looked up again for each statement. Logging comes
 * before any evaluation, so a statement that later throws has already been handed to the log.
 */
#include "engines/admin/command_line.h"

#include <QRegularExpression>

#include "framework/globals.h"
#include "platform/expr/expr.h"
#include "platform/expr/lexer.h"
#include "platform/expr/syntax_error.h"
#include "platform/xbase/convert.h"
#include "platform/os/split_arguments.h"

namespace engines::admin {

command_line::command_line(hooks h) : h_(std::move(h))
{
    // The program's globals are the statements' variables, as in macro mode.
    auto& g = framework::g();
    for (const QString& n : framework::globals::names())
        ctx_.set_variable(n, g.value_of(n));
    for (const auto& [name, f] : procedures())
        ctx_.set_function(name, f);
    // The program lambdas below dereference the session without asking; registering them only
    // under this condition is what guarantees that there is one.
    if (h_.session) {
        for (const auto& put : objects())
            put(ctx_, *h_.session);
        // Each lambda keeps its own copy of the program but reaches the hooks through `this`, so
        // the command_line must stay at its address while its context is in use.
        for (const auto& [name, run] : programs())
            ctx_.set_function(name, [this, run = run](expr::context&, expr::args a) {
                for (const QString& line : run(*h_.session, a))
                    if (h_.print)
                        h_.print(line);
                return xbase::value(true);
            });
    }
}

std::map<QString, command_line::program>& command_line::programs()
{
    static std::map<QString, program> list;
    return list;
}

std::function<void(db::session&, const QString&)>& command_line::recorder()
{
    static std::function<void(db::session&, const QString&)> record;
    return record;
}

std::vector<std::function<void(expr::context&, db::session&)>>& command_line::objects()
{
    static std::vector<std::function<void(expr::context&, db::session&)>> list;
    return list;
}

command_line::~command_line() = default;

std::map<QString, expr::function_with_context>& command_line::procedures()
{
    static std::map<QString, expr::function_with_context> list;
    return list;
}

bool command_line::password_like(QStringView name)
{
    // The words match anywhere in a name and in any case: "gPwdOld" counts, and so does
    // "passenger". The error leans towards masking too much.
    static const QRegularExpression words(QStringLiteral("pass|pwd|secret|token|credential|phrase"),
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(name).hasMatch();
}

QString command_line::masked(const QString& statement)
{
    static const QString stars = QStringLiteral("'*****'");
    std::vector<expr::token> tokens;
    try {
        tokens = expr::lexer(statement, true).tokens();
    } catch (const expr::syntax_error&) {
        // Without tokens there is no telling which literal belongs to which name, so one
        // suspicious word anywhere masks every quoted run.
        if (!password_like(statement))
            return statement;
        // unreadable: no quoted run survives, closed or not
        static const QRegularExpression quoted(QStringLiteral("'[^']*'?|\"[^\"]*\"?|\\[[^\\]]*\\]?"));
        QString out = statement;
        out.replace(quoted, stars);
        return out;
    }
    QString out;
    int copied = 0;
    // For set('password', 'abc') the name `set` leaves armed false, the literal 'password' sets
    // it, and 'abc' becomes stars. It stays set over further literals until another name or the
    // end of the line.
    bool armed = false;
    for (const expr::token& t : tokens) {
        if (t.k == expr::token::kind::eol || t.k == expr::token::kind::end) {
            armed = false;
        } else if (t.k == expr::token::kind::identifier || t.k == expr::token::kind::macro) {
            armed = password_like(t.text);
        } else if (t.k == expr::token::kind::literal && (t.value.is_text() || t.value.is_numeric())) {
            if (armed) {
                // Copies the untouched text between the last masked literal and this one, so
                // spacing and operators stay as typed.
                out += QStringView(statement).mid(copied, t.position - copied);
                out += stars;
                copied = t.end_position();
            } else if (t.value.is_text() && password_like(t.value.text())) {
                armed = true;  // a setting named in quotes: its value follows
            }
        }
    }
    out += QStringView(statement).mid(copied);
    return out;
}

void command_line::run(const QString& statement)
{
    const QString text = statement.trimmed();
    if (text.isEmpty())
        return;
    // Masking is done once, and only when someone listens; both listeners get the same masked
    // text.
    if (h_.audit || recorder()) {
        const QString logged = masked(text);
        if (h_.audit)
            h_.audit(logged);
        if (recorder() && h_.session)
            recorder()(*h_.session, logged);
    }
    static const QRegularExpression do_form(QStringLiteral("^DO\\s+FORM\\s+([A-Za-z0-9_]+)(?:\\s+WITH\\s+(.*))?$"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Tested before the script compiler sees the text. "DO FORM guest WITH 1, 2" gives the form
    // "guest" and the argument text "1, 2", which is split and evaluated piece by piece.
    if (const auto m = do_form.match(text); m.hasMatch()) {
        std::vector<xbase::value> args;
        for (const QString& e : os::split_arguments(m.captured(2)))
            args.push_back(expr::evaluate(e, ctx_));
        const QString form = m.captured(1).toLower();
        // A missing opener and an opener that refuses the name end in the same error.
        if (!h_.open_form || !h_.open_form(form, args))
            throw expr::runtime_error(QStringLiteral("Form '%1' is not a form this program has").arg(form.toUpper()));
        return;
    }
    if (text.startsWith(u'?')) {
        // Evaluated even when no print hook is set, so side effects of the expression still
        // happen.
        const xbase::value v = expr::evaluate(QStringView(text).mid(1).trimmed(), ctx_);
        if (h_.print)
            h_.print(xbase::to_text(v));
        return;
    }
    if (text.startsWith(u'=')) {
        expr::evaluate(QStringView(text).mid(1).trimmed(), ctx_);
        return;
    }
    expr::program::compile_script(text).run(ctx_);
}

}  // namespace engines::admin
