// run_when_drawn: a form that does its work as soon as it is shown (a house's run with its
// progress bar, the unattended synchronisation) starts it once, on the event loop's next turn,
// after the window is drawn, so that what it shows meanwhile is on the screen.
#pragma once

#include <functional>

class QObject;

namespace forms {

// Runs `step` (bound to `owner`) unless `started` says it ran; sets `started`.
void run_when_drawn(QObject& owner, bool& started, std::function<void()> step);

}  // namespace forms
