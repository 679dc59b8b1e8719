/*
 * Runs a script from the macros folder under the program folder. The short run sets up the error
 * handler, the macro user and the global variables, then calls the long one, which reads the file,
 * adds the functions macrorunform and reportc5 to the context and runs the text. Script errors go
 * to the error handler with the line they arose on. Forms opened by the script are noted in
 * opened_forms and closed when the run ends.
 */
#include "shell/macro_mode.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include "data/schema_loader.h"
#include "framework/forms/form_registry.h"
#include "framework/error_handler.h"
#include "framework/forms/form_object.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/expr/expr.h"
#include "platform/xbase/convert.h"
#include "shell/layout_designer.h"
#include "platform/os/split_arguments.h"

namespace shell {

using forms::form_registry;

namespace {

// Counts the line breaks before the position, from 1: in "a\nb\nc" position 4 has two before it
// and gives 3. A negative position, meaning none is known, gives 0.
int line_of(const QString& text, int position)
{
    return position < 0 ? 0 : int(text.left(position).count(u'\n')) + 1;
}

QString source_line(const QString& text, int position)
{
    if (position < 0)
        return {};
    // The search starts one character before the position, so a position on a line break belongs
    // to the line it ends. In "a = 1\nb = 2" position 8 finds the break at 5 and yields "b = 2".
    // The max is needed because Qt counts a negative start from the end.
    const int start = int(text.lastIndexOf(u'\n', std::max(0, position - 1))) + 1;
    const int end = int(text.indexOf(u'\n', position));
    return text.mid(start, end < 0 ? -1 : end - start).trimmed();
}

// The forms one macro run opened; closed when the run ends.
struct opened_forms {
    // Weak references, so the list keeps no form alive and close_all passes over those already
    // gone.
    std::vector<std::weak_ptr<forms::form_object>> list;
    bool ended = false;

    void close_all()
    {
        // Set before the closing begins, so run_form refuses a form asked for while the others
        // close.
        ended = true;
        for (const auto& w : list)
            if (auto f = w.lock())
                f->close();
        list.clear();
    }
};

// Makes the form named by the first argument and returns a handle to it. The optional second
// argument is one text holding the form's own arguments, each evaluated in the running script.
xbase::value run_form(expr::context& ctx, expr::args a, opened_forms& opened)
{
    if (opened.ended)
        throw expr::runtime_error(QStringLiteral("The macro has ended"));
    if (a.empty() || !a[0].is_text())
        throw expr::runtime_error(QStringLiteral("MACRORUNFORM() needs the name of a form"));
    const QString form = a[0].text().trimmed().toLower();
    // only forms the program registered can be named, so a script reaches nothing else
    if (!form_registry::can_make(form))
        throw expr::runtime_error(QStringLiteral("Form '%1' is not a form a macro can open").arg(form.toUpper()));
    std::vector<xbase::value> args;
    if (a.size() > 1 && a[1].is_text())
        for (const QString& e : os::split_arguments(a[1].text())) {
            try {
                args.push_back(ctx.evaluate_in_run(e));
            } catch (const expr::syntax_error& err) {
                // Turned into a runtime error that names the argument, because run reports a
                // syntax error as one of the script itself.
                throw expr::runtime_error(QStringLiteral("Argument \"%1\" of %2: %3").arg(e, form.toUpper(), err.message()));
            }
        }
    nelvform* f = form_registry::make(form, args);
    if (!f)
        throw expr::runtime_error(QStringLiteral("Form '%1' did not open").arg(form.toUpper()));
    std::shared_ptr<forms::form_object> o = forms::form_object::make(f, forms::form_object::ownership::owned);
    opened.list.push_back(o);
    return expr::handle_of(o);
}

}  // namespace

// Removes ".txt" in lower case wherever it stands, then keeps letters, digits, _ and -. "../Daily
// run.txt" becomes "Dailyrun", so no folder separator reaches script_file. The result can be
// empty.
QString macro_mode::clean_name(const QString& name)
{
    QString n = name;
    n.remove(QStringLiteral(".txt"));
    QString out;
    for (const QChar c : n)
        if (c.isLetterOrNumber() || c == u'_' || c == u'-')
            out += c;
    return out;
}

QString macro_mode::script_file(const QString& program_folder, const QString& name)
{
    return QDir(program_folder).filePath(QStringLiteral("macros/") + clean_name(name) + QStringLiteral(".txt"));
}

// False means that no script was started: the name was empty after cleaning or the file did not
// open. A script that failed still gives true, its error having been raised here.
bool macro_mode::run(const QString& program_folder, const QString& name, expr::context& ctx)
{
    const QString cleaned = clean_name(name);
    if (cleaned.isEmpty())
        return false;
    QFile f(script_file(program_folder, name));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    const QString program = QStringLiteral("macros/") + cleaned + QStringLiteral(".txt");
    // Shared with the function stored in ctx, which belongs to the caller and can outlive this
    // call; a later macrorunform then finds ended set.
    auto opened = std::make_shared<opened_forms>();
    ctx.set_function(QStringLiteral("macrorunform"),
                     [opened](expr::context& c, expr::args a) { return run_form(c, a, *opened); });
    ctx.set_function(QStringLiteral("reportc5"), [program_folder](expr::context&, expr::args) {
        layout_designer::reportc5(program_folder);
        return xbase::value(true);
    });
    // Closes the forms on each way out of the function, after the handlers below have reported an
    // error.
    struct closing {
        opened_forms& o;
        ~closing() { o.close_all(); }
    } at_end{*opened};
    try {
        expr::program::compile_script(text).run(ctx);
    } catch (const expr::syntax_error& e) {
        framework::error_handler::raise({10, e.message(), source_line(text, e.position()), program, line_of(text, e.position())});
    } catch (const expr::runtime_error& e) {
        framework::error_handler::raise({1098, e.message(), source_line(text, e.position()), program, line_of(text, e.position())});
    } catch (const std::exception& e) {
        framework::error_handler::raise(framework::error_from(e, program));
    }
    return true;
}

// The globals are set before the loop hands their values to the context, so the script sees the
// macro user and not the one before.
bool macro_mode::run(const QString& program_folder, const QString& name)
{
    framework::error_handler::install(&framework::errhandauto);
    auto& g = framework::g();
    g.run.g_autostart = true;  // forms a macro opens ask nobody
    // Padded to the declared width of the usercode field, the form in which a stored code would
    // fill it.
    g.user.g_user = xbase::padr(QStringLiteral("*MACRO"), data::schema_loader::declared_width(QStringLiteral("c_user"), QStringLiteral("usercode")));
    g.user.g_seclevel = QStringLiteral("30");
    expr::context ctx;
    for (const QString& n : framework::globals::names())
        ctx.set_variable(n, g.value_of(n));
    return run(program_folder, name, ctx);
}

}  // namespace shell
