/*
 * Fills the command window's program registry with small adapters that turn loosely typed
 * arguments into the calls the maintenance programs and version fixes expect. Values such as the
 * house, the user's level and the selected table are read when a program is run, not when it is
 * registered. A command window copies the registry in its constructor, so the installation has to
 * come first.
 */
#include "engines/admin/command_programs.h"

#include "engines/admin/command_line.h"
#include "engines/admin/maintenance_programs.h"
#include "engines/admin/rebuild.h"
#include "engines/admin/version_fixes.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

xbase::value arg(std::span<const xbase::value> a, size_t i) { return i < a.size() ? a[i] : xbase::value(); }

// An argument that is missing or not text gives an empty string, which the callers below take as
// "not named" and replace with their default.
QString text_arg(std::span<const xbase::value> a, size_t i)
{
    const xbase::value v = arg(a, i);
    return v.is_text() ? xbase::rtrim(v.text()) : QString();
}

}  // namespace

void install_command_programs()
{
    auto& list = command_line::programs();
    list[QStringLiteral("orgfirm")] = [](db::session& s, std::span<const xbase::value> a) {
        return maintenance_programs::orgfirm(s, arg(a, 0), arg(a, 1));
    };
    list[QStringLiteral("newlang")] = [](db::session& s, std::span<const xbase::value> a) {
        return maintenance_programs::newlang(s, arg(a, 0));
    };
    // the table named, else the one selected in the window's session
    list[QStringLiteral("genpkey")] = [](db::session& s, std::span<const xbase::value> a) {
        QString table = text_arg(a, 0);
        // With no table named and none selected, genpkey receives an empty name.
        if (table.isEmpty())
            if (db::cursor* c = s.selected())
                table = c->table();
        return maintenance_programs::genpkey(s, table);
    };
    // the house named, else the installation's
    list[QStringLiteral("renum")] = [](db::session& s, std::span<const xbase::value> a) {
        const QString firm = text_arg(a, 0);
        return maintenance_programs::renum(s, firm.isEmpty() ? framework::g().inst.g_firm : firm);
    };
    // The name is captured by copy because the loop variable is only a reference. Arguments typed
    // after a fix's name are ignored.
    for (const QString& fix : version_fixes::names())
        list[fix] = [fix](db::session& s, std::span<const xbase::value>) {
            const framework::globals& g = framework::g();
            // The refusal is returned as an output line, not thrown, so the window prints it and
            // the statement ends normally. A fix that ran returns no lines.
            if (!rebuild::allowed(g.user.g_seclevel))
                return QStringList{maintenance_programs::refusal()};
            version_fixes::run(fix, s, {g.inst.g_org, g.inst.g_firm, g.inst.g_version});
            return QStringList{};
        };
}

}  // namespace engines::admin
