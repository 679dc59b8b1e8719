#include "plan/plan_forms.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QEventLoop>

#include "framework/forms/modal_run.h"
#include "framework/forms/form_registry.h"
#include "desk_api/room_filter_dialog.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/m_optimize.h"
#include "plan/roombedchild.h"
#include "platform/xbase/convert.h"

namespace plan {

namespace {

// A free cell clicked (or a free run dragged): the quick reservation on the row's room or
// bed from that day, as far as the days stay free in the shown period. A drag proposes its
// days as nights.
void quick_from_cell(a_calendar06& grid, const engines::availability::room_matrix::row& r, int day, int days)
{
    a_calendar* host = nullptr;
    for (QWidget* w = grid.parentWidget(); w && !host; w = w->parentWidget())
        host = dynamic_cast<a_calendar*>(w);
    if (!host || day < 1)
        return;
    // The shown period: at least the plan's fewest days, whatever nights were entered.
    const int shown = std::min<int>(std::max(host->nights(), grid.plan_model().days()), int(r.days.size()));
    int free = 0;
    for (int d = day; d <= shown && xbase::alltrim(r.days[size_t(d - 1)].ident).isEmpty(); ++d)
        ++free;
    if (free == 0)
        return;
    quick_request q;
    q.identity() = r.identity();
    q.arrival = host->first_day().add_days(day - 1);
    q.latest = q.arrival.add_days(free);
    q.nights = days > 1 ? std::min(days, free) : 0;
    open_quick_reservation(*host, q);
}

}  // namespace

void open_quick_reservation(a_calendar& host, const quick_request& q)
{
    const QString form = QStringLiteral("m_quickres");
    if (framework::g().user.g_r01 || !forms::form_registry::can_make(form))
        return;
    std::vector<xbase::value> args{xbase::value(host.corg),
                                   xbase::value(host.cfirm),
                                   xbase::value(q.room),
                                   xbase::value(xbase::decimal(q.bed)),
                                   xbase::value(q.bedkey),
                                   xbase::value(q.rtype),
                                   xbase::value(q.arrival),
                                   xbase::value(q.latest),
                                   xbase::value(xbase::decimal(q.sparebed))};
    if (q.nights > 0)
        args.emplace_back(xbase::decimal(q.nights));
    std::unique_ptr<nelvform> dialog(forms::form_registry::make(form, args));
    if (!dialog)
        return;
    dialog->show_form(nullptr);
    QEventLoop loop;
    while (dialog->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    host.refresh_form();
}


void register_forms()
{
    a_calendar06::hooks& h = a_calendar06::cell_hooks();
    if (!h.free_click)
        h.free_click = quick_from_cell;
    if (!h.booking_click)
        h.booking_click = roombedchild::click;
    if (!h.context_menu)
        h.context_menu = roombedchild::right_click;
    for (const char* name : {"a_calendar", "a_dayview"}) {
        const QString form = QString::fromLatin1(name);
        forms::form_registry::add_form(form, [form](std::span<const xbase::value>) -> nelvform* {
            auto* f = new a_calendar(form);
            f->start();
            return f;
        });
    }
    // The optimiser, modal over the plan that opens it, for the plan's shown period.
    a_calendar::optimiser() = [](a_calendar& host) {
        m_optimize dialog(host.first_day(), host.last_day(), host);
        forms::run_modal(dialog);
    };
    // the room grid of the reservation form filters its rooms through the plan's dialog
    desk_api::room_filter_dialog::set(open_filter);
}

}  // namespace plan
