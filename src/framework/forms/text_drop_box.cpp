/*
 * Drag enter, move and drop all go through judge, so the pointer shows during the drag what a drop
 * would do. An accepted drop goes to the take callback; the box inserts nothing itself.
 */
#include "framework/forms/text_drop_box.h"

#include <QDragEnterEvent>
#include <QTextCursor>

#include "framework/forms/house_drag.h"

namespace forms {

text_drop_box::text_drop_box(const QString& name, QWidget* parent) : hooked<nelveditbox>(name, parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

bool text_drop_box::judge(QDropEvent* e)
{
    QString house, text;
    // Without a fits callback every drag is refused.
    if (read_text_drag(e->mimeData(), house, text) && !isReadOnly() && fits && fits(house)) {
        e->acceptProposedAction();
        return true;
    }
    e->ignore();
    return false;
}

void text_drop_box::dragEnterEvent(QDragEnterEvent* e) { judge(e); }

void text_drop_box::dragMoveEvent(QDragMoveEvent* e) { judge(e); }

void text_drop_box::dropEvent(QDropEvent* e)
{
    if (!judge(e))
        return;
    QString house, text;
    read_text_drag(e->mimeData(), house, text);
    // cursorForPosition expects viewport coordinates, hence the mapping; take's second argument is
    // true when the drop falls at the very start of the text.
    if (take)
        take(text, cursorForPosition(viewport()->mapFrom(this, e->position().toPoint())).position() == 0);
}

}  // namespace forms
