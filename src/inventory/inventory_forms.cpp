#include "inventory/inventory_forms.h"

#include <QMdiSubWindow>

#include "inventory/a_server.h"
#include "inventory/a_server2.h"
#include "framework/general_settings.h"
#include "platform/db/session.h"
#include "shell/form_registry.h"
#include "shell/main_window.h"

namespace inventory {

namespace {

template <class Form>
void open_form(shell::main_window&)
{
    auto* f = new Form();
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->start();
    f->show_form();
    // A server runs beside the user's windows: it opens minimised, in the main window's area
    // when there is one.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
        sub->showMinimized();
    else
        f->showMinimized();
}

}  // namespace

void register_forms()
{
    shell::form_registry::add(QStringLiteral("a_server"), open_form<a_server>);
    shell::form_registry::add(QStringLiteral("a_server2"), open_form<a_server2>);
    shell::form_registry::add_start([](shell::main_window& w) {
        auto inst = nelvform::installation();
        if (!inst)
            return;
        db::session s(inst);
        const QString open = framework::general_settings::text(s, QStringLiteral("srvopen"));
        if (open.contains(u'1'))
            shell::form_registry::open(QStringLiteral("a_server"), w);
        if (open.contains(u'2'))
            shell::form_registry::open(QStringLiteral("a_server2"), w);
    });
}

}  // namespace inventory
