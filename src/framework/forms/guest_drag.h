// A guest dragged from one of the system's own guest lists: the guest-file house (org + firm,
// 6 characters) and the guest number, under a private MIME type, so that a guest field takes
// drops only from our lists and only from the guest file it belongs to.
#pragma once

#include <functional>

#include <QString>

class QEvent;
class QMimeData;

namespace forms {

const QString& guest_drag_mime();
QMimeData* make_guest_drag(const QString& guest_house, const QString& guest);
// False when `data` carries no guest of ours.
bool read_guest_drag(const QMimeData* data, QString& guest_house, QString& guest);
// A guest box's drag events: while `taking`, a guest of `guest_house` is accepted and its
// drop handed to `take`; any other guest is refused. True when `event` was a drag or drop
// (handled), false for every other event.
bool handle_guest_drop(QEvent* event, bool taking, const QString& guest_house, const std::function<void(const QString& guest)>& take);

}  // namespace forms
