// A guest dragged from one of the system's own guest lists: the guest-file house (org + firm,
// 6 characters) and the guest number, under a private MIME type, so that a guest field takes
// drops only from our lists and only from the guest file it belongs to.
#pragma once

#include <QString>

class QMimeData;

namespace forms {

const QString& guest_drag_mime();
QMimeData* make_guest_drag(const QString& guest_house, const QString& guest);
// False when `data` carries no guest of ours.
bool read_guest_drag(const QMimeData* data, QString& guest_house, QString& guest);

}  // namespace forms
