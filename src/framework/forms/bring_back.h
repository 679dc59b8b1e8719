// bring_back: a form kept open elsewhere (a picker another form opened) shown again in
// front: its window restored from minimised and made the active one, in the main window's
// area or alone.
#pragma once

class QWidget;

namespace forms {

void bring_back(QWidget& form);

}  // namespace forms
