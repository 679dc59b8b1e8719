/*
 * Maps a stay row's state to the name of the cell control to draw, and fills a column with the
 * controls those names stand for. The column calls the choice again through
 * dynamic_current_control, so the names returned and the cells added for a kind of grid have to
 * match.
 */
#include "framework/forms/checkio_cells.h"

#include "framework/forms/cell_column.h"
#include "framework/forms/i_check.h"
#include "framework/forms/i_checkin.h"
#include "framework/forms/i_checkin_d.h"
#include "framework/forms/i_checkno.h"
#include "framework/forms/i_checkout.h"
#include "framework/forms/i_checkout_d.h"
#include "framework/forms/i_checkweb.h"
#include "framework/forms/i_checkweb_d.h"
#include "platform/xbase/convert.h"

namespace forms {

QString checkio_cell(checkio_grid grid, const QString& checkio)
{
    const bool read_only = grid == checkio_grid::path_read_only;
    // A blank state trims to an empty string, matches no test below and ends as i_check.
    const QString s = xbase::rtrim(checkio);
    if (s == QLatin1String("0"))
        return read_only ? QStringLiteral("i_checkweb_d") : QStringLiteral("i_checkweb");
    if (s == QLatin1String("1"))
        return read_only ? QStringLiteral("i_checkin_d") : QStringLiteral("i_checkin");
    if (s == QLatin1String("8"))
        return read_only ? QStringLiteral("i_checkout_d") : QStringLiteral("i_checkout");
    // "2" gives i_checkno in arrivals, in_house and departures, "3" in departures alone; in the
    // path grids both give i_check, so no i_checkno is added for them.
    const bool not_checked = (grid == checkio_grid::arrivals || grid == checkio_grid::in_house) ? s == QLatin1String("2")
                             : grid == checkio_grid::departures ? (s == QLatin1String("2") || s == QLatin1String("3"))
                                                                : false;
    return not_checked ? QStringLiteral("i_checkno") : QStringLiteral("i_check");
}

void add_checkio_cells(cell_column& column, checkio_grid grid)
{
    // Must stay first: the column falls back to its first cell when a name matches none.
    column.add_cell<i_check>();
    if (grid == checkio_grid::path_read_only) {
        column.add_cell<i_checkin_d>();
        column.add_cell<i_checkout_d>();
        column.add_cell<i_checkweb_d>();
    } else {
        column.add_cell<i_checkin>();
        column.add_cell<i_checkout>();
        column.add_cell<i_checkweb>();
        if (grid != checkio_grid::path)
            column.add_cell<i_checkno>();
    }
    // A value that is not text counts as a blank state.
    column.dynamic_current_control = [grid](const xbase::value& v) {
        return checkio_cell(grid, v.is_text() ? v.text() : QString());
    };
}

}  // namespace forms
