#include "shell/macro_mode.h"

#include <QDir>
#include <QFile>

#include "framework/error_handler.h"
#include "framework/globals.h"
#include "platform/expr/expr.h"
#include "platform/xbase/convert.h"

namespace shell {

namespace {

int line_of(const QString& text, int position)
{
    return position < 0 ? 0 : int(text.left(position).count(u'\n')) + 1;
}

QString source_line(const QString& text, int position)
{
    if (position < 0)
        return {};
    const int start = int(text.lastIndexOf(u'\n', std::max(0, position - 1))) + 1;
    const int end = int(text.indexOf(u'\n', position));
    return text.mid(start, end < 0 ? -1 : end - start).trimmed();
}

}  // namespace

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

bool macro_mode::run(const QString& program_folder, const QString& name)
{
    framework::error_handler::install(&framework::errhandauto);
    auto& g = framework::g();
    g.user.g_user = xbase::padr(QStringLiteral("*MACRO"), 10);
    g.user.g_seclevel = QStringLiteral("30");
    expr::context ctx;
    for (const QString& n : framework::globals::names())
        ctx.set_variable(n, g.value_of(n));
    return run(program_folder, name, ctx);
}

}  // namespace shell
