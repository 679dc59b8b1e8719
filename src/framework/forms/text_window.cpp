#include "framework/forms/text_window.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/nelvcmdbutton.h"

text_window::text_window(const QString& name, QWidget* parent) : nelvform(name, parent)
{
    lorgfirm = false;
    errorm = new QPlainTextEdit(this);
    errorm->setObjectName(QStringLiteral("errorm"));
    errorm->setReadOnly(true);
    errorm->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* close = new nelvcmdbutton(QStringLiteral("cmdclose"), this);
    cmdclose = close;
    connect(cmdclose, &QPushButton::clicked, this, &text_window::release);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdclose);
    auto* v = new QVBoxLayout(this);
    v->addWidget(errorm, 1);
    v->addLayout(buttons);
    set_designed_size(420, 220);
    // Esc and Enter close it, as any message
    const auto release_it = [this] { release(); };
    set_dialog_keys({.escape = release_it, .enter = release_it, .buttons = false, .plain_enter = false});
}

void text_window::init()
{
    nelvform::init();
    static_cast<nelvcmdbutton*>(cmdclose)->init_texts();
}

QString text_window::text() const { return errorm->toPlainText(); }

void text_window::set_text(const QString& text)
{
    errorm->setPlainText(text);
    errorm->moveCursor(QTextCursor::Start);
}

namespace {

// The window as the desktop sees it: its sub-window in the main window's area, else itself.
QWidget* outer(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        return sub;
    return w;
}

}  // namespace

void text_window::bring_to_front()
{
    QWidget* w = outer(this);
    w->show();
    w->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    w->activateWindow();
    // the keys reach the window, not the form whose input it lists (whose Esc would undo)
    cmdclose->setFocus(Qt::ActiveWindowFocusReason);
}

void text_window::release()
{
    QWidget* w = outer(this);
    w->hide();
    w->deleteLater();
}
