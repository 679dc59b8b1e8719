#include "inventory/inventory_forms.h"

#include <QMdiSubWindow>

#include "inventory/a_server.h"
#include "inventory/a_server2.h"
#include "framework/forms/form_registry.h"
#include "framework/general_settings.h"
#include "platform/db/session.h"

namespace inventory {

namespace {

template <class Form>
nelvform* make_form(std::span<const xbase::value>)
{
    auto* f = new Form();
    f->start();
    return f;
}

template <class Form>
void open_form(QMdiArea* area)
{
    nelvform* f = make_form<Form>({});
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show_form(area);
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
    using forms::form_registry;
    form_registry::add_form(QStringLiteral("a_server"), make_form<a_server>, open_form<a_server>);
    form_registry::add_form(QStringLiteral("a_server2"), make_form<a_server2>, open_form<a_server2>);
    form_registry::add_start([](QMdiArea* area) {
        auto inst = nelvform::installation();
        if (!inst)
            return;
        db::session s(inst);
        const QString open = framework::general_settings::text(s, QStringLiteral("srvopen"));
        if (open.contains(u'1'))
            form_registry::open(QStringLiteral("a_server"), area);
        if (open.contains(u'2'))
            form_registry::open(QStringLiteral("a_server2"), area);
    });
}

}  // namespace inventory
