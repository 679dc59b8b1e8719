#include "framework/forms/fixed_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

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
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        if (cancel_ && cancel_->isEnabled() && cancel_->isVisible())
            cancel_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void fixed_dialog::closeEvent(QCloseEvent* e)
{
    if (!answered_)
        e->ignore();
    else
        QDialog::closeEvent(e);
}
