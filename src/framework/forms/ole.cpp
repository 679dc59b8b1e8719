/*
 * Runs the script or the default desktop action that belongs to a code, for the document named by
 * the current row of the `s_auto` cursor. `oleexe` resolves the document, looks the script up by
 * type and code, and lets the script's first line choose between a desktop action, a form program
 * and line-by-line execution. Scripts end in `run_script`, which compiles and caches by text, runs
 * in one lazily built expression context, and turns failures into error boxes. That context also
 * gives scripts OLEFILE, OLEOPEN, OLERUN and OLEMAIL. The host form must outlive the object, which
 * keeps a reference to it.
 */
#include "framework/forms/ole.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "framework/config_names.h"
#include "framework/error_handler.h"
#include "framework/forms/form_object.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/expr/object_registry.h"
#include "platform/os/clock.h"
#include "platform/os/document_opener.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

namespace forms {

namespace {

// Lines are kept whole: a command cut at a fixed width would run as another command.
QStringList script_lines(const QString& code)
{
    // CR LF has to be folded before the lone CR, or each Windows line end would give two lines and
    // shift the reported line numbers. "a\r\nb\rc" gives three lines. Empty code still gives one
    // empty line, so a caller may take `front()` without a check.
    return QString(code).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n');
}

// The names of a "LPARAMETERS a, b, c" statement at the head of a script; the statement is
// blanked, so line numbers stay.
QStringList take_parameters(QStringList& lines)
{
    // The whole line must be the statement: a trailing comma or comment keeps it from matching.
    // Group 1 is the complete name list, split further down.
    static const QRegularExpression re(QStringLiteral("^\\s*L?PARAMETERS\\s+([A-Za-z_][A-Za-z0-9_]*(\\s*,\\s*[A-Za-z_][A-Za-z0-9_]*)*)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // Leading blank and comment lines are skipped, and the first other line decides: if it is no
    // parameter statement, the search ends there. The reference matters, as the match is blanked
    // in the caller's list.
    for (QString& l : lines) {
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith(u'*') || t.startsWith(QLatin1String("&&")))
            continue;
        const QRegularExpressionMatch m = re.match(l);
        if (!m.hasMatch())
            return {};
        l.clear();
        QStringList names;
        for (const QString& n : m.captured(1).split(u','))
            names << n.trimmed().toLower();
        return names;
    }
    return {};
}

// The name a program gives the form it is passed ("LPARAMETERS oForm" as its first
// statement); the statement itself is blanked, so line numbers stay.
QString take_parameter(QStringList& lines)
{
    // Works on a copy, so that `lines` changes only when exactly one name is found. With
    // "LPARAMETERS a, b" the statement stays in the script and the result is empty.
    QStringList taken = lines;
    const QStringList names = take_parameters(taken);
    if (names.size() != 1)
        return {};
    lines = taken;
    return names.front();
}

QString text_of(const xbase::value& v, const expr::context& ctx)
{
    return v.is_text() ? v.text() : xbase::to_text(v, ctx.settings());
}

}  // namespace

ole::ole(nelvform& host) : host_(host) {}

ole::~ole() = default;

QString ole::base_folder()
{
    const QString dir = framework::g().run.g_appdirectory;
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

// Turns a name into a full path, or into an empty string that callers treat as a refusal. An
// absolute name is only normalised; a relative one is resolved against `base_folder()`. Whether
// the file exists is not tested here.
QString ole::checked_file(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {};
    if (QDir::isAbsolutePath(n))  // a folder the configuration gives
        return QDir::cleanPath(n);
    return os::install_path::resolve(base_folder(), n);
}

// The list is read again for each request, with ";" and "," both separating entries and blank
// entries dropped: "a.exe; b.exe,,c.exe" gives three. If the setting cannot be read, the list is
// empty and no program is accepted.
QStringList ole::allowed_programs() const
{
    std::optional<QString> list;
    try {
        list = framework::general_settings::read(host_.session(), QStringLiteral("olerun"));
    } catch (const db::error&) {
        return {};
    }
    QStringList out;
    for (const QString& p : (list ? *list : QString()).split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

// Gives the name to start, or an empty string when no entry matches. A bare name matches only a
// bare entry, letter case included, while a name with a folder is compared by its resolved path.
// An entry "tool.exe" therefore does not admit "bin/tool.exe".
QString ole::allowed_program(const QString& name) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {};
    const bool bare = !n.contains(u'/') && !n.contains(u'\\');
    // a name with a folder follows the file rules and must be the very file a listed name gives
    const QString full = bare ? n : checked_file(n);
    // Without this exit, an unresolvable name would equal a listed entry that also resolves to
    // nothing.
    if (full.isEmpty())
        return {};
    for (const QString& p : allowed_programs()) {
        const bool p_bare = !p.contains(u'/') && !p.contains(u'\\');
        if (bare && p_bare && p == n)
            return n;
        if (!bare && !p_bare && checked_file(p) == full)
            return full;
    }
    return {};
}

// Empty unless `s_auto` is open, stands on a row and has an `olename`. A path "docs" and a name
// "a.doc" are joined to "docs/a.doc" before `checked_file` resolves them; an `olepath` that
// already ends in either slash gets no second one.
QString ole::document_file() const
{
    db::cursor* a = host_.session().find(QStringLiteral("s_auto"));
    if (!a || a->eof() || a->bof())
        return {};
    QString folder = a->text(QStringLiteral("olepath")).trimmed();
    const QString name = a->text(QStringLiteral("olename")).trimmed();
    if (name.isEmpty())
        return {};
    if (!folder.isEmpty() && !folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'/';
    return checked_file(folder + name);
}

QString ole::error_text(int number, const QString& method, int line, const QString& message)
{
    return message + QLatin1String("\n\n") + QStringLiteral("Error: ") + QString::number(number).rightJustified(10)
           + QStringLiteral("\nMethod: ") + method + QStringLiteral("\nLine: ") + QString::number(line).rightJustified(10);
}

void ole::Error(int number, const QString& method, int line, const QString& message)
{
    messages::tell(QStringLiteral("Nelv OLE Application - Error"), error_text(number, method, line, message),
                   notice_icon::none, &host_, host_.form_name());
}

// Built on first use and then kept, so successive scripts of this object share one set of
// variables.
expr::context& ole::context()
{
    if (ctx_)
        return *ctx_;
    ctx_ = std::make_unique<expr::context>(host_.session().settings());
    ctx_->set_clock([] { return os::clock::now(); });
    objects_ = std::make_unique<expr::object_registry>();
    objects_->add(QStringLiteral("thisform"), form_object::make(&host_, form_object::ownership::borrowed));
    objects_->install(*ctx_);
    ctx_->add_resolver(framework::globals_resolver());
    ctx_->add_resolver(framework::fields_resolver(host_.session()));

    // The functions below keep this raw pointer. It stays valid because they are stored in the
    // very context it points to.
    expr::context* c = ctx_.get();
    // A missing argument means the current document, which may be empty, so the caller has to test
    // the result. An argument that is given but refused throws instead of falling back to that
    // document.
    auto file_arg = [this](expr::args a, size_t i) {
        if (a.size() <= i)
            return document_file();
        if (!a[i].is_text())
            throw expr::runtime_error(QStringLiteral("A file name is a text"));
        const QString f = checked_file(a[i].text());
        if (f.isEmpty())
            throw expr::runtime_error(QStringLiteral("The file name \"%1\" is not allowed").arg(a[i].text().trimmed()));
        return f;
    };
    ctx_->set_function(QStringLiteral("olefile"), [this](expr::args) { return xbase::value(document_file()); });
    // Both arguments are optional: OLEOPEN("print") applies that verb to the current document.
    // `file_arg` is captured by copy because the local ends when `context()` returns.
    ctx_->set_function(QStringLiteral("oleopen"), [c, file_arg](expr::args a) {
        const QString verb = a.empty() ? QString() : text_of(a[0], *c).trimmed();
        const QString file = file_arg(a, 1);
        if (file.isEmpty())
            throw expr::runtime_error(QStringLiteral("There is no document to open"));
        os::document_opener::current().open(file, verb);
        return xbase::value(true);
    });
    ctx_->set_function(QStringLiteral("olerun"), [this, c](expr::args a) {
        if (a.empty() || !a[0].is_text())
            throw expr::runtime_error(QStringLiteral("OLERUN() needs the name of a program"));
        // What is started is the string that comes back from the list check, trimmed or resolved,
        // not the raw argument. A refusal is logged before the throw, which `run_script` then
        // shows as error 1098.
        const QString program = allowed_program(a[0].text());
        if (program.isEmpty()) {
            framework::run_log::write(QStringLiteral("ole"), QStringLiteral("program \"%1\" refused").arg(a[0].text().trimmed()));
            throw expr::runtime_error(QStringLiteral("The program \"%1\" is not allowed").arg(a[0].text().trimmed()));
        }
        QStringList args;
        for (size_t i = 1; i < a.size(); ++i)
            args << text_of(a[i], *c);
        framework::run_log::write(QStringLiteral("ole"), QStringLiteral("program %1 started").arg(program));
        os::document_opener::current().start(program, args);
        return xbase::value(true);
    });
    // Missing arguments count as empty texts, and the current document is attached if there is
    // one. A false result from `mail` is raised as a script error.
    ctx_->set_function(QStringLiteral("olemail"), [this, c](expr::args a) {
        const auto arg = [&](size_t i) { return a.size() > i ? text_of(a[i], *c) : QString(); };
        const QString file = document_file();
        if (!os::document_opener::current().mail(arg(0).trimmed(), arg(1).trimmed(), arg(2), file.isEmpty() ? QStringList{} : QStringList{file}))
            throw expr::runtime_error(QStringLiteral("The address \"%1\" is not a plain e-mail address").arg(arg(0).trimmed()));
        return xbase::value(true);
    });
    return *ctx_;
}

// The result tells whether there was a script, not whether it succeeded, since `run_script`
// reports failures itself. Names are paired with values by position: three names with two values
// leave the third false, and surplus values are ignored.
bool ole::run_with(const QString& script, const std::vector<xbase::value>& values, const QString& method)
{
    if (script.trimmed().isEmpty())
        return false;
    QStringList lines = script_lines(script);
    const QStringList names = take_parameters(lines);
    for (int i = 0; i < names.size(); ++i)
        context().set_variable(names[i], i < int(values.size()) ? values[size_t(i)] : xbase::value(false));
    run_script(lines.join(u'\n'), method, 1);
    return true;
}

// Empty when no row matches the key. The text is copied out before the alias is closed, and
// returning false from the callback ends the scan at the first row.
QString ole::find_script(db::session& s, const std::vector<xbase::value>& fields)
{
    const QString alias = QStringLiteral("w_ole_script");
    db::cursor& codes = s.open(QStringLiteral("c_autocode"), alias);
    codes.set_order(QStringLiteral("lkey"));
    QString script;
    // the first row by key; a row whose `delete` is "Y" counts as well
    codes.scan_key(fields, [&](db::cursor& row) {
        script = row.text(QStringLiteral("olecode"));
        return false;
    });
    s.close(alias);
    return script;
}

bool ole::run_form_script(const QString& script, const QString& method)
{
    if (script.trimmed().isEmpty())
        return false;
    QStringList program = script_lines(script);
    const QString parameter = take_parameter(program);
    // `objects_` is null until the context has been built, and the next statement dereferences it.
    context();
    if (!parameter.isEmpty())
        context().set_variable(parameter, expr::handle_of(objects_->find(QStringLiteral("thisform"))));
    run_script(program.join(u'\n'), method, 1);
    return true;
}

void ole::run_script(const QString& text, const QString& method, int first_line)
{
    auto line_of = [&](int position) {
        return position < 0 ? first_line : first_line + int(text.left(position).count(u'\n'));
    };
    try {
        auto it = programs_.find(text);
        // A script that fails to compile throws before the insert, so it is not cached and is
        // compiled again next time.
        if (it == programs_.end())
            it = programs_.insert(text, expr::program::compile_script(text));
        it->run(context());
    } catch (const expr::syntax_error& e) {
        Error(10, method, line_of(e.position()), e.message());
    } catch (const expr::runtime_error& e) {
        Error(1098, method, line_of(e.position()), e.message());
    } catch (const db::error& e) {
        Error(1000 + int(e.code()), method, first_line, e.message());
    } catch (const std::exception& e) {
        // The general handler must stay last, so that the ones above can pick their own numbers
        // and, for script errors, the exact line.
        const framework::error_info info = framework::error_from(e, method);
        Error(info.number, method, first_line, info.message);
    }
}

// The line's place in the whole script is passed on, so an error names that line rather than 1.
void ole::oleline(const QString& command, int line)
{
    run_script(command, QStringLiteral("oleline"), line);
}

// Each path returns true, including refusals and reported errors. `olestarted` is set only after a
// line-by-line run.
bool ole::oleexe(const QString& code)
{
    const QString file = document_file();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        const question q = messages::notice_texts(host_.nelv1, QStringLiteral("msgbox08"));
        messages::tell(q.caption, q.message, notice_icon::none, &host_, host_.form_name());
        return true;
    }
    // No null check is needed: `document_file()` gave a name, which it does only with this cursor
    // open and on a row.
    const db::cursor* a = host_.session().find(QStringLiteral("s_auto"));
    QString script;
    try {
        script = find_script(host_.session(), {a->text(QStringLiteral("oletype")), code, QString()});
    } catch (const db::error& e) {
        Error(1000 + int(e.code()), QStringLiteral("oleexe"), 2, e.message());
        return true;
    }

    os::document_opener& opener = os::document_opener::current();
    if (script.trimmed().isEmpty()) {
        // Defaults for a code without a script; "3" passes an empty verb where "2" and "5" ask for
        // "open".
        if (code == u"2" || code == u"5")
            opener.open(file, QStringLiteral("open"));
        else if (code == u"3")
            opener.open(file, QString());
        else if (code == u"6")
            opener.open(file, QStringLiteral("print"));
        return true;  // "1" and codes without a default do nothing
    }

    const QStringList lines = script_lines(script);
    const QString& first = lines.front();
    framework::run_log::write(QStringLiteral("ole"), QStringLiteral("script %1 for %2").arg((a->text(QStringLiteral("oletype")) + code).trimmed(), file));
    if (first.startsWith(u'#')) {
        // a named action of the desktop's, nothing else
        const QString verb = QString(first).remove(u'#').trimmed().toLower();
        // "# Print" becomes "print", and a lone "#" leaves an empty verb, which is accepted and
        // handed to `open` as it is.
        if (verb != u"open" && verb != u"print" && verb != u"mail" && !verb.isEmpty()) {
            framework::run_log::write(QStringLiteral("ole"), QStringLiteral("action \"%1\" refused").arg(verb));
            Error(1098, QStringLiteral("oleexe"), 1, QStringLiteral("The action \"%1\" is not one of open, print and mail").arg(verb));
            return true;
        }
        if (verb == u"mail")  // a new message with the document attached; the clerk addresses it
            opener.mail(QString(), a->text(QStringLiteral("oletitle")).trimmed(), QString(), {file});
        else
            opener.open(file, verb);
        return true;
    }
    // A leading "*" makes the text one program, compiled as a whole. `take_parameters` skips that
    // comment line, so an LPARAMETERS statement below it can still receive the form.
    if (first.startsWith(u'*')) {
        run_form_script(script, QStringLiteral("oleexe"));
        return true;
    }
    // Each line is compiled and run as its own script, up to the first blank line. A failing line
    // shows its error and the following lines still run.
    for (int i = 0; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i)
        oleline(lines[i], i + 1);
    olestarted = true;
    return true;
}

}  // namespace forms
