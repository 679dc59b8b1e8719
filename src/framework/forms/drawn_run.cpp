/*
 * Sets the caller's flag before queueing the step, so later calls queue nothing more.
 */
#include "framework/forms/drawn_run.h"

#include <QTimer>

namespace forms {

void run_when_drawn(QObject& owner, bool& started, std::function<void()> step)
{
    if (started)
        return;
    started = true;
    QTimer::singleShot(0, &owner, std::move(step));
}

}  // namespace forms
