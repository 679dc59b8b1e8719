// checkio_cells: which check-in state cell a stay grid shows for a row's `checkio`
// (" " expected, "0" web check-in, "1" checked in, "8" checked out, and the lists' further
// states), and the column that holds them. Each kind of host grid has its rule; a read-only
// path grid shows the read-only cells.
#pragma once

#include <QString>

namespace forms {

class cell_column;

enum class checkio_grid { arrivals, departures, in_house, path, path_read_only };

// The cell's class name for a row's state.
QString checkio_cell(checkio_grid grid, const QString& checkio);
// Puts the cells `grid` uses into `column` and makes the column choose by the rule above.
void add_checkio_cells(cell_column& column, checkio_grid grid);

}  // namespace forms
