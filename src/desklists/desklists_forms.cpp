#include "desklists/desklists_forms.h"

#include "framework/forms/form_registry.h"
#include "desklists/a_calendar17.h"
#include "plan/a_calendar.h"

namespace desklists {

void register_forms()
{
    // The housekeeping board: a page of the room plan's hosts.
    plan::a_calendar::add_grid_class(QStringLiteral("a_calendar17"), [](plan::a_calendar& host, QWidget* page) {
        return static_cast<plan::page_grid*>(new a_calendar17(host, page));
    });
}

}  // namespace desklists
