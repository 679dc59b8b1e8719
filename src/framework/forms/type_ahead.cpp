/*
 * Builds an upper-case search text from single key presses. key edits the text and passes it to
 * find, then show; the caption read at the first key stays in held_ until restore puts it back.
 */
#include "framework/forms/type_ahead.h"

#include <QKeyEvent>

#include "framework/forms/messages.h"

namespace forms {

bool type_ahead::key(const QKeyEvent& e)
{
    if (!holding_ && caption) {
        held_ = caption();
        holding_ = true;
    }
    const QString t = e.text();
    if (e.key() == Qt::Key_Backspace) {
        if (text_.isEmpty()) {
            messages::bell();
        } else {
            text_.chop(1);
            if (find)
                find(text_);
            if (show)
                show(text_);
        }
        return true;
    }
    if (e.key() == Qt::Key_Delete) {
        text_.clear();
        restore();
        return true;
    }
    // One printable Latin-1 character without Ctrl or Alt counts as typed; Tab and Enter fall
    // below 32 and keep their own action.
    const bool typed = t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() != 127 && t[0].unicode() <= 255 &&
                       !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed) {
        text_ += t.toUpper();
        if (find)
            find(text_);
        if (show)
            show(text_);
        return true;
    }
    // any other key keeps its own action; the caption comes back
    restore();
    return false;
}

void type_ahead::leave()
{
    // Without this check, restore would still be harmless: it shows the caption only while one is
    // held.
    if (text_.isEmpty() && !holding_)
        return;
    text_.clear();
    restore();
}

void type_ahead::restore()
{
    if (holding_ && show)
        show(held_);
    holding_ = false;
}

}  // namespace forms
