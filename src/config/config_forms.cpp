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
#include "config/s_firm.h"
#include "config/w_custom.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/globals.h"

namespace config {

namespace {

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
             {QStringLiteral("c_genera"), make_editor<c_genera>}})
        form_registry::add_form(name, make);
    form_registry::add_form(QStringLiteral("c_user"), [replication](std::span<const xbase::value>) -> nelvform* {
        auto* f = new c_user(replication);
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
