/*
 * Supplies the day-column page with the engine's rows per category, leaving their order as it
 * comes.
 */
#include "calendars/a_calendar03.h"

namespace calendars {

namespace {

day_column_page::design categories_design()
{
    day_column_page::design d;
    d.class_name = QStringLiteral("a_calendar03");
    d.cursor = QStringLiteral("w_guesttype");
    d.layout = QStringLiteral("r_calendar03");
    d.callid = QStringLiteral("a_calender03");
    d.caption_row = QStringLiteral("guesttypes");
    d.second_row = true;
    d.text_colour_ft = false;
    // No row is remembered between fills, so this page needs neither a row_key nor a before_fill
    // of its own.
    d.position = day_column_page::design::memory::top;
    return d;
}

}  // namespace

a_calendar03::a_calendar03(desk_api::page_host& host, QWidget* page) : day_column_page(host, page, categories_design())
{
    // The first fill waits for this constructor, because fillfirm is not yet overridden while the
    // base is being built.
    fillgrid();
}

void a_calendar03::fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString&,
                            std::vector<engines::calendars::calendar_row>& rows)
{
    for (engines::calendars::calendar_row& r : days.categories(framework::house_key(org, firm)))
        rows.push_back(std::move(r));
}

}  // namespace calendars
