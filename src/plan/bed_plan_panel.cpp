#include "plan/bed_plan_panel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "plan/a_calendar06.h"

namespace plan {

bed_plan_panel::bed_plan_panel(a_calendar06& grid) : QTableView(&grid), grid_(grid)
{
    setObjectName(QStringLiteral("grid_rooms"));
    setModel(grid.model());
    setSelectionModel(grid.selectionModel());
    setItemDelegate(grid.itemDelegate());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(grid.horizontalHeader()->defaultAlignment());
    horizontalHeader()->setStretchLastSection(false);
    // The grid keeps the focus: it leads the keyboard through both panels, and leaving one
    // panel for the other is no leaving of the grid (a pending two-step move goes on).
    setFocusProxy(&grid);
    // The rows scroll together, whichever panel is scrolled.
    connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid.verticalScrollBar(), &QScrollBar::setValue);
}

void bed_plan_panel::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    grid_.arm_press(indexAt(at), grid_.viewport()->mapFromGlobal(viewport()->mapToGlobal(at)), e->button());
    QTableView::mousePressEvent(e);
    grid_.pressed(e->button());
}

void bed_plan_panel::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    grid_.released(e->button(), indexAt(e->position().toPoint()));
}

}  // namespace plan
