/*
 * Lists what each reservation and allotment holds per day, as a day-column page with a switch for
 * the list mode. The mode in type_gu decides what the engine returns in fillfirm; choosing another
 * one stores it and asks the host to refresh. The text from guest_order both sorts the rows and
 * serves as their key, which lets a refill find its row again. Caption clicks are resolved to a
 * reservation through the row's ident.
 */
#include "calendars/a_calendar02.h"

#include <algorithm>

#include <QCursor>

#include "desk_api/page_host.h"
#include "desk_api/popup_values.h"
#include "desk_api/reser_menu.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/xbase/value.h"

namespace calendars {

namespace {

day_column_page::design reservations_design()
{
    day_column_page::design d;
    d.class_name = QStringLiteral("a_calendar02");
    d.cursor = QStringLiteral("w_calendar");
    d.layout = QStringLiteral("r_calendar02");
    d.callid = QStringLiteral("a_calender02");
    d.caption_row = QStringLiteral("guestlist");
    d.second_row = true;
    d.text_colour_ft = false;
    // Remembering by key goes with row_key and with the key that before_fill resets.
    d.position = day_column_page::design::memory::key;
    return d;
}

}  // namespace

a_calendar02::a_calendar02(desk_api::page_host& host, QWidget* page) : day_column_page(host, page, reservations_design())
{
    // The list-mode switch above the grid.
    cmdtype_gu = new nelvcmdbutton(QStringLiteral("cmdtype_gu"), bar);
    cmdtype_gu->init_texts(host_.nelv1);
    connect(cmdtype_gu, &QPushButton::clicked, this, [this] {
        // The menu opens at the button's lower left corner. An empty answer means nothing was
        // chosen, and the mode stays.
        const QString m = popup022(cmdtype_gu->mapToGlobal(QPoint(0, cmdtype_gu->height())));
        if (!m.isEmpty())
            choose_type_gu(m);
    });
    forms::form_builder().place(*bar, forms::stack({forms::row(QString(), {forms::widget(cmdtype_gu), forms::stretch()})})
                                          .margins(0, 0, 0, 0));
    bar->show();
    // Called here and not left to the base constructor, where virtual calls would not yet reach
    // this class's overrides.
    fillgrid();
}

QString a_calendar02::popup022(const QPoint& where) { return desk_api::popup_values::popup022(host_.nelv1, type_gu, where); }

void a_calendar02::choose_type_gu(const QString& mode)
{
    if (mode.trimmed().isEmpty())
        return;
    // Only the first letter is kept, so " B " becomes "B". It must be stored before the refresh,
    // as the refill reads type_gu.
    type_gu = mode.trimmed().left(1);
    host_.refreshdata();
}

// crefresh is used up by one fill: the next one resets the key unless the flag has been set again.
void a_calendar02::before_fill()
{
    // Only the host's refresh keeps the row; a new period or house starts at the top.
    if (crefresh)
        crefresh = false;
    else
        key = QStringLiteral("X#X");
    // The user's default is read on the first fill only; later it would overwrite the mode chosen
    // from the menu. A blank default leaves "A".
    if (firstcall) {
        const xbase::value v = host_.nelv1.default_value(QStringLiteral("type_gu"), xbase::value(QString()));
        if (v.is_text() && !v.text().trimmed().isEmpty())
            type_gu = v.text().trimmed();
    }
}

void a_calendar02::fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString&,
                            std::vector<engines::calendars::calendar_row>& rows)
{
    // Sorted in a list of its own, so that rows already holding the fixed lines are not mixed into
    // the order.
    std::vector<engines::calendars::calendar_row> list = days.guest_list(framework::house_key(org, firm), type_gu);
    // Stable, so rows with equal guest_order keep the engine's sequence.
    std::stable_sort(list.begin(), list.end(), [](const engines::calendars::calendar_row& a, const engines::calendars::calendar_row& b) {
        return engines::calendars::calendar_days::guest_order(a) < engines::calendars::calendar_days::guest_order(b);
    });
    for (engines::calendars::calendar_row& r : list)
        rows.push_back(std::move(r));
}

// Must stay the same text the sort in fillfirm uses.
QString a_calendar02::row_key(const engines::calendars::calendar_row& r) const { return engines::calendars::calendar_days::guest_order(r); }

QString a_calendar02::reservation_of(int row) const
{
    // Rows 0 and 1 are the weekday row and the free beds, which carry no reservation.
    if (row < 2 || row >= int(rows_.size()))
        return {};
    const QString& ident = rows_[size_t(row)].ident;
    if (!ident.startsWith(u'R'))
        return {};
    // Skips the leading "R" and takes the 17 characters after it.
    return ident.mid(1, 17);
}

void a_calendar02::caption_clicked(int row, bool menu)
{
    const QString ident = reservation_of(row);
    if (ident.isEmpty())
        return;
    const desk_api::reser_menu::caller c = host_.reser_caller(QCursor::pos());
    if (menu) {
        // the row's line is noted first, so that a refill after the menu comes back to it
        const int top = grid->rowAt(0);
        // rowAt gives -1 when no row is at the top edge. The noted line counts from 1: row 9 with
        // row 5 on top gives 5.
        if (top >= 0)
            lastrelativerow = row - top + 1;
        desk_api::reser_menu::popup020(c, ident, 0, true, QString(), std::nullopt, false, false, false);
    } else {
        desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, c, ident, 0, true, QString());
    }
}

}  // namespace calendars
