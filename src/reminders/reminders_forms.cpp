#include "reminders/reminders_forms.h"

#include "framework/forms/form_registry.h"
#include "framework/nelv.h"
#include "reminders/a_dates.h"
#include "reminders/a_dates_m.h"
#include "reminders/s_dates.h"
#include "reminders/s_days.h"

namespace reminders {

void register_forms()
{
    using forms::form_registry;
    // a_dates: any text argument (the sign-on's "A") starts automatic mode. The menu's entry
    // opens the list of every house instead where the installation's switch nelvmeta says so.
    auto make_single = [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new a_dates(!args.empty() && args[0].is_text());
        f->start();
        return f;
    };
    auto make_all = [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new a_dates_m(!args.empty() && args[0].is_text());
        f->start();
        return f;
    };
    form_registry::add_form(QStringLiteral("a_dates"), make_single, [make_single, make_all](QMdiArea* area) {
        nelvform* f = make_single({});
        if (!f)
            return;
        if (f->nelv1.code(QStringLiteral("nelvmeta"), xbase::value(QString())) && f->nelv1.control().startsWith(u'Y')) {
            delete f;
            f = make_all({});
            if (!f)
                return;
        }
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show_form(area);
    });
    form_registry::add_form(QStringLiteral("a_dates_m"), make_all);
    form_registry::add_started<s_dates>(QStringLiteral("s_dates"));
    form_registry::add_started<s_days>(QStringLiteral("s_days"));
}

}  // namespace reminders
