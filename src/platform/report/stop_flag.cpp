/*
 * Holds one process-wide atomic stop request, set by Escape and polled by the renderer.
 */
#include "platform/report/stop_flag.h"

#include <atomic>

#include <QKeyEvent>

namespace report {

namespace {
std::atomic<bool> flag{false};
}

void stop_flag::raise() { flag = true; }
void stop_flag::clear() { flag = false; }
bool stop_flag::raised() { return flag; }

bool escape_filter::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on, so Escape keeps its usual effect in the focused window.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        stop_flag::raise();
    return QObject::eventFilter(watched, event);
}

}  // namespace report
