/*
 * Turns clicks and drags on the grid's column headers into calls of the grid: setorder,
 * groupchange and set_filter. header_order decides the order a column asks for and keeps no state.
 * The handlers share one set of columns just dragged, filled when a section is resized or moved
 * and emptied by the click that ends the drag.
 */
#include "reservation/rooms/room_grid_headers.h"

#include <memory>
#include <set>

#include <QGuiApplication>
#include <QHeaderView>

#include "framework/forms/nelvform.h"
#include "desk_api/room_filter_dialog.h"
#include "reservation/rooms/s_reser_room.h"

namespace reservation {

namespace {

// Design columns: 0-2 places, 3 type, 4 room, 5 free, 10 fill-up beds, 11 beds, 12-17 groups.
constexpr int type_column = 3, room_column = 4, free_column = 5, fill_column = 10, beds_column = 11;

}  // namespace

QString header_order(int column, const QString& order)
{
    QString wanted;
    if (column >= 0 && column <= 2)
        wanted = QStringLiteral("building");
    else if (column == type_column)
        wanted = QStringLiteral("bed");
    else if (column == free_column)
        wanted = QStringLiteral("free");
    else if (column == room_column)
        wanted = order == u"own" ? QStringLiteral("room") : QStringLiteral("own");
    return wanted == order ? QString() : wanted;
}

void attach_header_commands(s_reser_room& grid)
{
    QHeaderView* h = grid.horizontalHeader();
    h->setSectionsClickable(true);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // columns whose edge was just dragged or that were just moved: their next click is the drag's end
    auto moved = std::make_shared<std::set<int>>();
    // (only what the mouse does: the grid sizes its columns itself when it fills)
    const auto mark = [moved](int logical) {
        // Columns beyond 5 are not recorded, so a click on a count header chooses its group even
        // after a resize.
        if (logical <= free_column && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            moved->insert(logical);
    };
    QObject::connect(h, &QHeaderView::sectionResized, &grid, [mark](int logical, int, int) { mark(logical); });
    QObject::connect(h, &QHeaderView::sectionMoved, &grid, [mark](int logical, int, int) { mark(logical); });
    QObject::connect(h, &QHeaderView::sectionClicked, &grid, [&grid, moved](int column) {
        // Dragging the edge of column 3 records 3; the next click on 3 removes it and ends here,
        // the one after that orders the rooms.
        if (moved->erase(column) > 0)
            return;
        if (column == fill_column || column == beds_column || (column > beds_column && column <= beds_column + 6)) {
            // Fill-up gives 10, column 11 gives group 0 and column 14 gives group 3.
            grid.groupchange(column == fill_column ? 10 : column - beds_column);
            return;
        }
        const QString order = header_order(column, grid.order());
        if (!order.isEmpty())
            grid.setorder(order);
        if (column <= free_column) {
            const QModelIndex at = grid.currentIndex();
            // The current cell moves into the clicked column in the same row, or in the first row
            // when there was no current cell.
            grid.setCurrentIndex(grid.model()->index(at.isValid() ? at.row() : 0, column));
            grid.setFocus();
        }
    });
    QObject::connect(h, &QWidget::customContextMenuRequested, &grid, [&grid, h](const QPoint& at) {
        const int column = h->logicalIndexAt(at);
        if (column < 0 || column > 2)
            return;
        nelvform* f = grid.form();
        if (!f)
            return;
        desk_api::room_filter_dialog::open(*f, grid.filter(), [&grid](const engines::availability::room_filter& chosen) { grid.set_filter(chosen); });
    });
}

}  // namespace reservation
