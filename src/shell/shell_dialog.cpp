/*
 * Runs a form as a modal dialog that blocks its caller in a nested event loop. run() shows the
 * form and waits; finish() stores the result and ends the wait. Esc and an accepted window close
 * both arrive there as false. loop_ is set only while run() may be waiting.
 */
#include "shell/shell_dialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/modal_state.h"

namespace shell {

shell_dialog::shell_dialog(const QString& name, std::shared_ptr<const db::installation> inst, bool house_scoped,
                           QWidget* parent)
    : nelvform(name, std::move(inst), parent)
{
    modal = true;
    lorgfirm = house_scoped;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    set_dialog_keys({.escape = [this] { finish(false); }, .buttons = false, .plain_escape = true});
}

bool shell_dialog::run()
{
    start();
    done_ = false;
    adjustSize();
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
    forms::modal_state::opening();
    show_form();
    activateWindow();
    QEventLoop loop;
    loop_ = &loop;
    // finish() may already have been called while the form was being shown, when there was no loop
    // to quit; exec() would then wait with nothing left to end it.
    if (!done_)
        loop.exec();
    loop_ = nullptr;
    hide();
    forms::modal_state::closing(true);
    return result_;
}

void shell_dialog::finish(bool result)
{
    result_ = result;
    done_ = true;
    hide();
    if (loop_)
        loop_->quit();
}

void shell_dialog::closeEvent(QCloseEvent* e)
{
    nelvform::closeEvent(e);
    // With done_ set the result is already given, so a later close must not turn a true into
    // false.
    if (e->isAccepted() && !done_)
        finish(false);
}

}  // namespace shell
