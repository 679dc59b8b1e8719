#include "framework/forms/fixed_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "framework/forms/dialog_keys.h"

fixed_dialog::fixed_dialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
}

void fixed_dialog::answer(int code)
{
    answered_ = true;
    done(code);
}

void fixed_dialog::keyPressEvent(QKeyEvent* e)
{
    // Escape presses the cancelling button (and does nothing without one); Enter is the
    // window's default button, as in every dialog of its kind
    const auto cancel = [this] {
        if (cancel_ && cancel_->isEnabled() && cancel_->isVisible())
            cancel_->click();
    };
    if (!forms::take_dialog_key(*this, e, {.escape = cancel, .buttons = false, .plain_escape = true}))
        QDialog::keyPressEvent(e);
}

void fixed_dialog::closeEvent(QCloseEvent* e)
{
    if (!answered_)
        e->ignore();
    else
        QDialog::closeEvent(e);
}
