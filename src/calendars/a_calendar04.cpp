/*
 * Supplies the day-column page with the engine's free beds and units per room type, one house at a
 * time.
 */
#include "calendars/a_calendar04.h"

namespace calendars {

namespace {

day_column_page::design free_beds_design()
{
    day_column_page::design d;
    d.class_name = QStringLiteral("a_calendar04");
    d.cursor = QStringLiteral("w_roomtype");
    d.layout = QStringLiteral("r_calendar04");
    d.callid = QStringLiteral("a_calender04");
    d.caption_row = QStringLiteral("roomtypes");
    d.house_loop = true;
    d.tips = true;
    return d;
}

}  // namespace

a_calendar04::a_calendar04(desk_api::page_host& host, QWidget* page) : day_column_page(host, page, free_beds_design())
{
    // Filled from here so that the virtual fillfirm resolves to this class.
    fillgrid();
}

void a_calendar04::fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                            std::vector<engines::calendars::calendar_row>& rows)
{
    // descript is passed on for the house given by org and firm. Rows are appended, never cleared,
    // so what rows already holds stays ahead of this house.
    for (engines::calendars::calendar_row& r : days.free_beds(framework::house_key(org, firm), descript))
        rows.push_back(std::move(r));
}

}  // namespace calendars
