// a_calendar02: the reservation calendar, a day-column page of the room plan's hosts: below
// the weekday row and the house's free beds one row per reservation, per guest holding
// allotment and per allotment held as a placeholder, with what it holds each day (beds, or
// persons in the list modes "B" and "C"). A reservation with an open bill line on or before
// the first day is marked in the caption column. A click on a reservation's caption opens it
// the user's default way, a right click offers the reservation menu.
#pragma once

#include "calendars/day_column_page.h"
#include "framework/forms/forms_fwd.h"

namespace calendars {

class a_calendar02 : public day_column_page {
    Q_OBJECT
public:
    a_calendar02(desk_api::page_host& host, QWidget* page);

    // The list mode: "A" beds, "B" bookings in persons, "C" everything in persons.
    QString type_gu = QStringLiteral("A");
    // The list mode chosen (the host's list-type menu): stored, and the page refilled
    // keeping its row.
    void choose_type_gu(const QString& mode);
    // The reservation ident of a row (17 characters); empty on the fixed, "G" and "Q" rows.
    QString reservation_of(int row) const;

    // The list-mode menu at `where`: the chosen mode, or "" when none was chosen.
    QString popup022(const QPoint& where);
    nelvcmdbutton* cmdtype_gu = nullptr;

protected:
    void before_fill() override;
    void fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                  std::vector<engines::calendars::calendar_row>& rows) override;
    QString row_key(const engines::calendars::calendar_row& r) const override;
    void caption_clicked(int row, bool menu) override;
};

}  // namespace calendars
