// The pointers of a drag that starts in one of our lists (an article, a guest): over a place
// that takes the drop the installation's "icons\h_point.cur", over one that refuses it
// "icons\h_nodrop.cur", where the installation has these files (beside the program);
// otherwise the platform's own pointers for the two cases. The place under the pointer says
// which of the two shows by taking or refusing the drag.
#pragma once

#include <Qt>

class QDrag;

namespace forms {

void set_drag_pointers(QDrag& drag, Qt::DropAction action = Qt::CopyAction);

}  // namespace forms
