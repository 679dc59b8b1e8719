// a_calendar03: beds by category, a day-column page of the room plan's hosts: below the
// weekday row and the house's free beds one row per reservation type, guest-category
// abbreviation and confirmation state holding beds in the window, coloured by the house's
// plan colouring. Every fill starts at the top.
#pragma once

#include "calendars/day_column_page.h"

namespace calendars {

class a_calendar03 : public day_column_page {
    Q_OBJECT
public:
    a_calendar03(desk_api::page_host& host, QWidget* page);

protected:
    void fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                  std::vector<engines::calendars::calendar_row>& rows) override;
};

}  // namespace calendars
