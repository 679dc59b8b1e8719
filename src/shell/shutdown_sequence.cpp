/*
 * Ends the user's work by asking at most one question and then closing the windows of the MDI
 * area. shutdown() and signoff() both pass through confirmed(), which decides on the list from
 * edited_forms(), and then sweep(). A Cancel returns before any form is closed. Only signoff()
 * goes on to overwrite the user globals with the marker.
 */
#include "shell/shutdown_sequence.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "data/schema_loader.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "shell/desk_dialogs.h"

namespace shell {

shutdown_sequence::shutdown_sequence(QMdiArea& area, desk_dialogs& dialogs, bool terminal_session)
    : area_(area), dialogs_(dialogs), ts_(terminal_session)
{
}

QStringList shutdown_sequence::edited_forms() const
{
    QStringList out;
    for (QMdiSubWindow* w : area_.subWindowList(QMdiArea::CreationOrder)) {
        QWidget* form = w->widget() ? w->widget() : w;
        // a maintenance form's record button bar knows; other windows may say so themselves
        bool editing = form->property("editmode").toBool();
        // Either source is enough: the bar can add edit mode to what the property says but cannot
        // take it away.
        if (auto* f = qobject_cast<nelvform*>(form))
            if (auto* bar = qobject_cast<nelvbtns*>(f->bar_widget()))
                editing = editing || bar->editmode();
        if (editing)
            out << (form->windowTitle().isEmpty() ? form->objectName() : form->windowTitle());
    }
    return out;
}

bool shutdown_sequence::confirmed(int mode, bool ask_end)
{
    // One question: with forms in edit mode it lists them (and their changes go when it is
    // answered OK); without, it is the end question itself.
    const QStringList edited = edited_forms();
    // mode and ask_end matter only when nothing is being edited. A shut-down in a terminal session
    // passes ask_end false and so goes on here with no question at all.
    if (edited.isEmpty())
        return !ask_end || dialogs_.confirm_end(mode);
    if (!dialogs_.confirm_close_edited(edited))
        return false;
    // Every window is marked, not just the listed ones, and only after OK, so a Cancel leaves the
    // forms unchanged. The mark goes on the inner widget where there is one, the same choice as in
    // edited_forms().
    for (QMdiSubWindow* w : area_.subWindowList())
        (w->widget() ? w->widget() : w)->setProperty("discard_on_close", true);
    return true;
}

void shutdown_sequence::sweep()
{
    const QList<QMdiSubWindow*> list = area_.subWindowList(QMdiArea::CreationOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        QPointer<QMdiSubWindow> w = *it;
        if (!w)
            continue;
        w->hide();
        w->close();  // the form's own close request: it closes what it opened
        // The pointer is null if close() already deleted the window. One that refused to close, or
        // whose deletion is only queued, is deleted here.
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w.data();
        }
    }
}

end_result shutdown_sequence::shutdown()
{
    if (!framework::g().run.g_error) {
        if (QApplication::activeModalWidget())
            return end_result::refused;
        if (QWidget* main = area_.window(); main && main->isMinimized())
            main->showMaximized();
        if (!confirmed(1, !ts_))
            return end_result::cancelled;
    }
    sweep();
    return end_result::done;
}

end_result shutdown_sequence::signoff()
{
    if (!confirmed(2, true))
        return end_result::cancelled;
    sweep();
    // Set after the sweep, so that the forms still close under the signed-on user's code and
    // level.
    set_signoff_marker();
    return end_result::done;
}

void shutdown_sequence::set_signoff_marker()
{
    // signoff_marker() compares both fields with these same values, so a change here must be made
    // there too.
    framework::g().user.g_user = data::schema_loader::blank_of(QStringLiteral("c_user"), QStringLiteral("usercode"));
    framework::g().user.g_seclevel = QStringLiteral("%*");
}

bool shutdown_sequence::signoff_marker()
{
    const auto& u = framework::g().user;
    return u.g_user == data::schema_loader::blank_of(QStringLiteral("c_user"), QStringLiteral("usercode")) && u.g_seclevel == QLatin1String("%*");
}

}  // namespace shell
