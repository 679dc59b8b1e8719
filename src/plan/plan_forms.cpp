#include "plan/plan_forms.h"

#include "framework/forms/form_registry.h"
#include "framework/forms/room_filter_dialog.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"

namespace plan {

void register_forms()
{
    for (const char* name : {"a_calendar", "a_dayview"}) {
        const QString form = QString::fromLatin1(name);
        forms::form_registry::add_form(form, [form](std::span<const xbase::value>) -> nelvform* {
            auto* f = new a_calendar(form);
            f->start();
            return f;
        });
    }
    // the room grid of the reservation form filters its rooms through the plan's dialog
    forms::room_filter_dialog::set(open_filter);
}

}  // namespace plan
