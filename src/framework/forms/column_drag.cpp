/*
 * Turns a press and a long enough move on the list's viewport into a copy drag. The press sets
 * armed_ and start_; a release or the start of the drag clears armed_, so one press gives at most
 * one drag.
 */
#include "framework/forms/column_drag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include "framework/forms/drag_pointers.h"

namespace forms {

column_drag::column_drag(QAbstractItemView& list, int column, std::function<QMimeData*()> make)
    : QObject(&list), list_(list), column_(column), make_(std::move(make))
{
    list_.viewport()->installEventFilter(this);
}

bool column_drag::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != list_.viewport())
        return QObject::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // Beside the cells indexAt() gives column -1, which matches no real column.
        armed_ = m->button() != Qt::RightButton && list_.indexAt(m->position().toPoint()).column() == column_;
        start_ = m->position().toPoint();
    } else if (e->type() == QEvent::MouseButtonRelease) {
        armed_ = false;
    } else if (e->type() == QEvent::MouseMove && armed_) {
        auto* m = static_cast<QMouseEvent*>(e);
        // The distance is the sum of both axes: 6 across and 4 down count as 10.
        if ((m->position().toPoint() - start_).manhattanLength() >= QApplication::startDragDistance()) {
            // Disarmed before exec(), which runs an event loop of its own.
            armed_ = false;
            if (QMimeData* data = make_ ? make_() : nullptr) {
                auto* drag = new QDrag(&list_);
                drag->setMimeData(data);
                set_drag_pointers(*drag);
                drag->exec(Qt::CopyAction);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace forms
