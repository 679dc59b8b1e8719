/*
 * Shows a form and brings it to the front, as an MDI subwindow or as a window of its own.
 */
#include "framework/forms/bring_back.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace forms {

void bring_back(QWidget& f)
{
    f.show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f.parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        // Activating the subwindow works only within its area; this activates the top-level window
        // around it.
        f.window()->activateWindow();
        return;
    }
    if (f.isMinimized())
        f.showNormal();
    f.raise();
    f.activateWindow();
}

}  // namespace forms
