#include "framework/forms/form_page.h"

#include <QBoxLayout>
#include <QVBoxLayout>

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"

namespace forms {

form_page::form_page(nelvform& form, QWidget* host, const QString& page_class)
    : QWidget(host), form_(form), page_class_(page_class)
{
    setObjectName(QStringLiteral("page"));
    setProperty("page_class", page_class);
}

bool form_page::editing() const
{
    auto* b = dynamic_cast<nelvbtns*>(form_.bar_widget());
    return b && b->editmode();
}

void stand_on_host(form_page& page)
{
    QWidget* host = page.parentWidget();
    if (!host)
        return;
    auto* lay = host->layout() ? qobject_cast<QBoxLayout*>(host->layout()) : new QVBoxLayout(host);
    if (!lay)
        return;
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(&page);
    // at once, not when the event loop next turns: the bar's Add puts the focus into it
    page.show();
}

}  // namespace forms
