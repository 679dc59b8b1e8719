#include "framework/forms/modal_run.h"

#include <QEventLoop>
#include <QPointer>

#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"

namespace forms {

void run_modal(nelvform& f)
{
    if (messages::unattended())
        return;
    f.modal = true;
    f.show_form(nullptr);
    QPointer<nelvform> alive(&f);
    QEventLoop wait;
    while (alive && alive->isVisible())
        wait.processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace forms
