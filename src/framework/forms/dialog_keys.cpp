/*
 * Tests a key in a fixed order: the active gate, Escape, then Enter, which goes to the focused
 * button, else to the enter action, else to the default button.
 */
#include "framework/forms/dialog_keys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace forms {

bool take_dialog_key(QWidget& dialog, QKeyEvent* e, const dialog_keys& keys)
{
    // the keypad's Enter comes with the keypad's modifier: it is a plain Enter all the same
    if (keys.active && !keys.active())
        return false;
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (e->key() == Qt::Key_Escape && (plain || !keys.plain_escape)) {
        if (keys.escape)
            keys.escape();
        else
            dialog.close();
        return true;
    }
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || (keys.plain_enter && !plain))
        return false;
    // Asked before the focused button is looked at, so enter_if holds back that button's click as
    // well.
    if (keys.enter_if && !keys.enter_if())
        return false;
    if (keys.buttons)
        if (auto* b = qobject_cast<QPushButton*>(dialog.focusWidget()); b && b->isEnabled()) {
            b->click();
            return true;
        }
    if (keys.enter) {
        keys.enter();
        return true;
    }
    // A disabled default button is not clicked, yet the key counts as taken and does not go on to
    // the form.
    if (keys.default_button) {
        if (keys.default_button->isEnabled())
            keys.default_button->click();
        return true;
    }
    return false;
}

}  // namespace forms
