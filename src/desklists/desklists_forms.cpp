#include "desklists/desklists_forms.h"

#include <QMainWindow>
#include <QMdiArea>

#include "desklists/m_searchtool.h"
#include "framework/forms/form_registry.h"

namespace desklists {

void register_forms()
{
    // The reservation search bar: docked at the top of the main window, one at a time.
    forms::form_registry::add_form(
        QStringLiteral("m_search"),
        [](std::span<const xbase::value>) -> nelvform* {
            auto* bar = new m_searchtool;
            bar->start_bar();
            return bar;
        },
        [](QMdiArea* area) { m_searchtool::open_in(area ? qobject_cast<QMainWindow*>(area->window()) : nullptr); });
}

}  // namespace desklists
