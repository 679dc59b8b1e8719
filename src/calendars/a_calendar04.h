// a_calendar04: free beds per room type, a day-column page of the room plan's hosts: per
// house (every house of the organisation in the all-houses mode) a house row with the free
// beds and a row per room type with rooms in the house, with the free units of the type
// ("v / rooms" for a type counted in beds with several beds per room).
#pragma once

#include "calendars/day_column_page.h"

namespace calendars {

class a_calendar04 : public day_column_page {
    Q_OBJECT
public:
    a_calendar04(desk_api::page_host& host, QWidget* page);

protected:
    void fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                  std::vector<engines::calendars::calendar_row>& rows) override;
};

}  // namespace calendars
