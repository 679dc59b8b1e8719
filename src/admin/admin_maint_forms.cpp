/*
 * Registers the maintenance dialogs by name, each with two functions: one builds and starts the
 * form and hands it to the caller, the other opens it from the menu. The same call installs the
 * command window's programs and one extra procedure, so none of this is set up here until
 * register_maint_forms has run.
 */
#include "admin/admin_maint_forms.h"

#include "engines/admin/command_line.h"
#include "engines/admin/command_programs.h"
#include "admin/admin_level.h"
#include "admin/m_update.h"
#include "admin/w_activex.h"
#include "admin/w_command.h"
#include "admin/w_invalid.h"
#include "admin/w_reorg.h"
#include "admin/w_update.h"
#include "desk_api/reser_pool.h"
#include "framework/forms/form_registry.h"

using namespace engines::admin;

namespace admin {

namespace {

// A form of the group opened from the menu: refused below level 30, shown in the area.
template <class Form>
void add_admin_form(const char* name)
{
    const QString form = QString::fromLatin1(name);
    forms::form_registry::add_form(
        form,
        [](std::span<const xbase::value>) -> nelvform* {
            // No level is checked on this path; that check belongs to the menu function below.
            auto* f = new Form();
            f->start();
            return f;
        },
        [name](QMdiArea* area) {
            // The lambda keeps the bare pointer and not a copy of the text, so `name` must outlive
            // the registration, as a string literal does.
            if (!admin_level(nullptr, name))
                return;
            auto* f = new Form();
            f->start();
            // The form has no parent and no pointer to it is kept here, so closing it has to free
            // it.
            f->setAttribute(Qt::WA_DeleteOnClose);
            f->show_form(area);
        });
}

}  // namespace

void register_maint_forms()
{
    forms::form_registry::add_form(
        QStringLiteral("w_reorg"),
        [](std::span<const xbase::value>) -> nelvform* {
            auto* f = new w_reorg();
            f->start();
            f->write_markers();
            return f;
        },
        [](QMdiArea*) { w_reorg::open_from_menu(nullptr); });
    add_admin_form<w_invalid>("w_invalid");
    add_admin_form<w_update>("w_update");
    add_admin_form<w_command>("w_command");
    add_admin_form<w_activex>("w_activex");
    // m_update: the run flag as its one argument runs it once and closes it.
    forms::form_registry::add_form(
        QStringLiteral("m_update"),
        [](std::span<const xbase::value> args) -> nelvform* {
            // The size test comes first so that an empty span is not indexed. A missing argument,
            // or one that is not a logical true, gives the ordinary dialog.
            auto* f = new m_update(!args.empty() && args[0].is_logical() && args[0].logical());
            f->start();
            return f;
        },
        [](QMdiArea* area) {
            if (!admin_level(nullptr, "m_update"))
                return;
            auto* f = new m_update();
            f->start();
            f->setAttribute(Qt::WA_DeleteOnClose);
            f->show_form(area);
        });
    // The programs an administrator runs by name there, and the window's own procedures.
    install_command_programs();
    // Arguments are ignored, and the procedure gives true as its value to the calling expression.
    command_line::procedures()[QStringLiteral("release_reser_hide")] = [](expr::context&, expr::args) {
        desk_api::reser_pool::as_reser().release_reser_hide();
        return xbase::value(true);
    };
}

}  // namespace admin
