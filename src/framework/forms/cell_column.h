// cell_column: a grid column that holds several cell controls and shows, in each row, the one
// its `dynamic_current_control` names for that row's value (the check-in state cells, a
// coloured bar of many). The choice is made again for every row drawn, so a cell never keeps
// a state of its own: a row whose value changed shows the other cell at the next redraw.
//
// The cells are ordinary controls of the form, kept hidden below the grid and drawn into the
// rows. A click in a row goes to the part of the chosen cell under the pointer, after the grid
// has moved to that row, so the cell's click (which the host connects) works on the row's
// record.
#pragma once

#include <functional>
#include <vector>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/grid_column.h"
#include "platform/xbase/value.h"

namespace forms {

class cell_column : public grid_column {
    Q_OBJECT
public:
    cell_column(grid_view& grid, const QString& name, const QString& control_source, int width = 24);

    // Adds a cell control; the column owns it.
    template <class Cell, class... Args>
    Cell& add_cell(Args&&... args)
    {
        auto* c = new Cell(std::forward<Args>(args)...);
        adopt(c);
        return *c;
    }
    form_control* cell(const QString& name) const;
    const std::vector<form_control*>& cells() const { return cells_; }

    // The name of the cell for a row's value of the control source; empty: the column's
    // first cell.
    std::function<QString(const xbase::value&)> dynamic_current_control;
    // The cell shown in `row` (nullptr without cells).
    form_control* current_control(int row) const;

private:
    void adopt(form_control* c);
    std::vector<form_control*> cells_;
};

}  // namespace forms
