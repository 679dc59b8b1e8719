#include "framework/forms/modal_run.h"

#include <QEventLoop>
#include <QPointer>

#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"

namespace forms {

void run_modal(nelvform& f, QWidget* over)
{
    if (messages::unattended())
        return;
    // the window that asks, taken before the question becomes the active one
    if (!over)
        over = messages::default_owner();
    f.modal = true;
    f.show_form(nullptr);
    messages::place_over(f, over);
    QPointer<nelvform> alive(&f);
    QEventLoop wait;
    while (alive && alive->isVisible())
        wait.processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace forms
