// a_calendar19: the daily price grid, a day-column page of the room plan's hosts: per house
// (every house of the organisation in the all-houses mode) the articles of the code list
// "priceprod2" with their price on each shown day, then the total and the average. A user
// whom the access rule ("prseclevel") lets change prices types a day's price into its cell;
// leaving the cell stores it for that day alone (engines::calendars::day_prices), or tells why not.
#pragma once

#include "calendars/day_column_page.h"
#include "engines/calendars/day_prices.h"

namespace calendars {

class a_calendar19 : public day_column_page {
    Q_OBJECT
public:
    a_calendar19(desk_api::page_host& host, QWidget* page);

    bool allowpricemodification = false;
    // The outcome of the last price written from a cell.
    engines::calendars::day_prices::outcome last_outcome = engines::calendars::day_prices::outcome::unchanged;
    // A price typed into a day cell of a row, as leaving the cell stores it.
    void type_price(int row, int column, const QString& text) { cell_left(row, column, text); }

protected:
    void fillfirm(engines::calendars::calendar_days& days, const QString& org, const QString& firm, const QString& descript,
                  std::vector<engines::calendars::calendar_row>& rows) override;
    bool editable(int row, int column) const override;
    void cell_left(int row, int column, const QString& text) override;
    // Without the right the grid takes no key of its own: not a price, nor a move between
    // cells by cursor, Tab or Enter (Escape and the form's shortcuts still reach the form).
    bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace calendars
