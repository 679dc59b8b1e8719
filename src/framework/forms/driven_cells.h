// driven_cells: a control that paints cells of its own, not an item view (the Gantt plan's
// scheduler), shown to the input driver as a grid: the texts of its cells as a model of
// rows and columns with their headers, and where each cell lies.
#pragma once

#include <QRect>

class QAbstractItemModel;
class QWidget;

namespace forms {

class driven_cells {
public:
    virtual ~driven_cells() = default;
    virtual const QAbstractItemModel* cells() const = 0;
    // The cell's place in cell_port(); empty when it is not in view.
    virtual QRect cell_rect(int row, int column) const = 0;
    virtual QWidget* cell_port() const = 0;
};

}  // namespace forms
