/*
 * Turns a list's mouse events into at most one drag per press, with armed_ and start_ carrying the
 * state from the press to the moves.
 */
#include "framework/forms/list_drag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

#include "framework/forms/drag_pointers.h"

namespace forms {

list_drag::list_drag(QAbstractItemView& list, int column, std::function<QMimeData*()> make)
    : list_(list), column_(column), make_(std::move(make))
{
}

bool list_drag::handle(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // Off the cells indexAt() gives an invalid index, whose column is -1, so a press on empty
        // space does not arm.
        armed_ = m->button() != Qt::RightButton && list_.indexAt(m->position().toPoint()).column() == column_;
        start_ = m->position().toPoint();
    } else if (e->type() == QEvent::MouseButtonRelease) {
        armed_ = false;
    } else if (e->type() == QEvent::MouseMove && armed_) {
        auto* m = static_cast<QMouseEvent*>(e);
        if ((m->position().toPoint() - start_).manhattanLength() >= QApplication::startDragDistance()) {
            // Disarmed before exec(), which runs its own event loop until the drop, so later moves
            // start no second drag.
            armed_ = false;
            if (QMimeData* data = make_ ? make_() : nullptr) {
                auto* drag = new QDrag(&list_);
                // The drag takes ownership of the data.
                drag->setMimeData(data);
                set_drag_pointers(*drag);
                drag->exec(Qt::CopyAction);
            }
            return true;
        }
    }
    return false;
}

}  // namespace forms
