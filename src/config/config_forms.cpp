#include "config/config_forms.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

#include "config/c_check.h"
#include "config/c_code.h"
#include "config/c_genera.h"
#include "config/c_label.h"
#include "config/c_number.h"
#include "config/c_pool.h"
#include "config/c_printer.h"
#include "config/c_user.h"
#include "config/m_firm.h"
#include "config/m_rstatus1.h"
#include "config/m_rstatus2.h"
#include "config/s_closed.h"
#include "config/s_firm.h"
#include "config/s_room.h"
#include "config/w_custom.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/globals.h"

namespace config {

namespace {

xbase::date day_arg(std::span<const xbase::value> args, size_t i)
{
    return i < args.size() && args[i].is_date() ? args[i].as_date() : xbase::date();
}

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return i < args.size() && args[i].is_text() ? args[i].text() : QString();
}

template <class Editor>
nelvform* make_editor(std::span<const xbase::value>)
{
    auto* f = new Editor();
    f->start();
    return f;
}

}  // namespace

void register_forms(framework::user_replication* replication)
{
    using forms::form_registry;
    for (const auto& [name, make] : std::initializer_list<std::pair<QString, form_registry::maker>>{
             {QStringLiteral("c_number"), make_editor<c_number>},
             {QStringLiteral("c_pool"), make_editor<c_pool>},
             {QStringLiteral("c_label"), make_editor<c_label>},
             {QStringLiteral("c_code"), make_editor<c_code>},
             {QStringLiteral("c_check"), make_editor<c_check>},
             {QStringLiteral("w_custom"), make_editor<w_custom>},
             {QStringLiteral("s_firm"), make_editor<s_firm>},
             {QStringLiteral("c_printer"), make_editor<c_printer>},
             {QStringLiteral("c_genera"), make_editor<c_genera>},
             {QStringLiteral("s_room"), make_editor<s_room>},
             {QStringLiteral("s_closed"), make_editor<s_closed>}})
        form_registry::add_form(name, make);
    form_registry::add_form(QStringLiteral("c_user"), [replication](std::span<const xbase::value>) -> nelvform* {
        auto* f = new c_user(replication);
        f->start();
        return f;
    });
    // the room plan's day dialogs: (day [, org+firm]) and (day, room [, org+firm])
    form_registry::add_form(QStringLiteral("m_rstatus1"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_rstatus1(day_arg(args, 0), text_arg(args, 1));
        f->start();
        return f;
    });
    form_registry::add_form(QStringLiteral("m_rstatus2"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_rstatus2(day_arg(args, 0), text_arg(args, 1), text_arg(args, 2));
        f->start();
        return f;
    });
    // the status bar of the window hosting the forms follows the setting at once
    c_genera::applied = [] {
        QMdiArea* area = nelvform::mdi_area();
        if (auto* w = area ? qobject_cast<QMainWindow*>(area->window()) : nullptr)
            w->statusBar()->setVisible(framework::g().inst.statusbar);
    };
    // every form's house button asks the house picker
    nelvcmdfirm::set_picker([](nelvform&, const QString& org, const QString& firm) { return m_firm::choose(org, firm); });
}

}  // namespace config
