#include "desklists/desklists_forms.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>

#include "desklists/m_searchtool.h"
#include "desklists/stay_list_page.h"
#include "framework/forms/form_registry.h"
#include "desklists/a_calendar17.h"
#include "desk_api/page_host.h"

namespace desklists {

void register_forms()
{
    // The housekeeping board: a page of the room plan's hosts.
    desk_api::page_host::add_grid_class(QStringLiteral("a_calendar17"), [](desk_api::page_host& host, QWidget* page) {
        return static_cast<desk_api::host_grid*>(new a_calendar17(host, page));
    });

    // --- the stay lists: pages of the room-plan hosts, made by class name ---------------
    for (const stay_list_kind& list : stay_list_kinds)
        desk_api::page_host::add_grid_class(QString::fromLatin1(list.page_class), [kind = list.kind](desk_api::page_host& host, QWidget* page) {
            return static_cast<desk_api::host_grid*>(new stay_list_page(host, kind, page));
        });

    // The reservation search bar: docked at the top of the main window, one at a time.
    forms::form_registry::add_form(
        QStringLiteral("m_search"),
        [](std::span<const xbase::value>) -> nelvform* {
            auto* bar = new m_searchtool;
            bar->start_bar();
            return bar;
        },
        [](QMdiArea* area) { m_searchtool::open_in(area ? qobject_cast<QMainWindow*>(area->window()) : nullptr); });
    forms::form_registry::add_open_query(QStringLiteral("m_search"), [] {
        const QDockWidget* dock = m_searchtool::open_dock();
        return dock && dock->isVisible();
    });
}

}  // namespace desklists
