// a_calendar18: the room-type price and restriction plan, a day-column page of the room
// plan's hosts: per house (every house of the organisation in the all-houses mode) its free
// beds as on the free-bed page, then the price rows of the code list "priceprod" and, per
// public guarantee code, its restrictions and rate-plan prices (engines::calendars::price_plan).
#pragma once

#include "calendars/day_column_page.h"

namespace calendars {

class a_calendar18 : public day_column_page {
    Q_OBJECT
public:
    a_calendar18(desk_api::page_host& host, QWidget* page);

protected:
    void fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                  std::vector<engines::calendars::calendar_row>& rows) override;
};

}  // namespace calendars
