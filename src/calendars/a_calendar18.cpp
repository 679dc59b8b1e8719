/*
 * Supplies the day-column page with its settings and with the rows of one house at a time. The
 * shared page does the rest; fillfirm only appends to the row list it is handed, free beds first
 * and price rows after them.
 */
#include "calendars/a_calendar18.h"

#include "desk_api/page_host.h"
#include "engines/calendars/price_plan.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace calendars {

namespace {

day_column_page::design price_plan_design()
{
    day_column_page::design d;
    d.class_name = QStringLiteral("a_calendar18");
    d.cursor = QStringLiteral("w_roomtype");
    d.layout = QStringLiteral("r_calendar18");
    d.callid = QStringLiteral("a_calendar18");
    d.caption_row = QStringLiteral("roomtypes");
    d.house_loop = true;
    d.weekday_headers = true;
    d.tips = true;
    return d;
}

}  // namespace

a_calendar18::a_calendar18(desk_api::page_host& host, QWidget* page) : day_column_page(host, page, price_plan_design())
{
    // Started here and not in the base constructor, where a virtual call would not yet reach this
    // class's fillfirm.
    fillgrid();
}

void a_calendar18::fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                            std::vector<engines::calendars::calendar_row>& rows)
{
    for (engines::calendars::calendar_row& r : days.free_beds(framework::house_key(org, firm), descript))
        rows.push_back(std::move(r));
    nelv& n = host_.nelv1;
    QString heading;
    // Without the label, or if its header is not text, the heading stays empty and the price rows
    // are built all the same.
    if (n.readlabel(QStringLiteral("LA"), QStringLiteral("roomprices"))) {
        const xbase::value h = n.c_label().get(QStringLiteral("header"));
        heading = h.is_text() ? xbase::rtrim(h.text()) : QString();
    }
    engines::calendars::price_plan plan(host_.session(), &n, framework::g());
    for (engines::calendars::calendar_row& r : plan.rows(days, framework::house_key(org, firm), heading, os::clock::today()))
        rows.push_back(std::move(r));
}

}  // namespace calendars
