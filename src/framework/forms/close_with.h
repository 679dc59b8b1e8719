// close_with: a window of its own that speaks of a form (the list of its refused input, an
// alert of its guest) closes when that form is hidden, closed or gone, so that nothing of a
// closed form stays behind on the desk.
#pragma once

#include <functional>

class QWidget;

namespace forms {

// `close` closes the window (the window's or its frame's close when not given); a newer
// owner takes the place of the one before. A null owner changes nothing.
void close_with(QWidget& window, QWidget* owner, std::function<void()> close = {});

}  // namespace forms
