/*
 * Closes the window on Escape and turns an unmodified Enter from either key block into a button
 * click.
 */
#include "framework/forms/window_keys.h"

#include <QKeyEvent>
#include <QPushButton>

#include "framework/forms/nelvform.h"

namespace forms {

bool window_keys(nelvform& window, QKeyEvent* e, QPushButton* default_button)
{
    if (e->key() == Qt::Key_Escape) {
        window.close();
        return true;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (auto* b = qobject_cast<QPushButton*>(window.focusWidget()); b && b->isEnabled())
            b->click();
        else if (default_button && default_button->isEnabled())
            default_button->click();
        // Enter counts as taken even when neither button could be clicked, so it goes no further.
        return true;
    }
    return false;
}

}  // namespace forms
