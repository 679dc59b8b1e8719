/*
 * Binds the general house drag functions to one MIME type, so that making, reading and dropping a
 * guest agree on the format.
 */
#include "framework/forms/guest_drag.h"

#include "framework/forms/house_drag.h"

namespace forms {

const QString& guest_drag_mime()
{
    static const QString mime = QStringLiteral("application/x-hq-guestdrag");
    return mime;
}

QMimeData* make_guest_drag(const QString& guest_house, const QString& guest)
{
    return make_house_drag(guest_drag_mime(), guest_house, guest);
}

bool read_guest_drag(const QMimeData* data, QString& guest_house, QString& guest)
{
    return read_house_drag(data, guest_drag_mime(), guest_house, guest);
}

bool handle_guest_drop(QEvent* event, bool taking, const QString& guest_house, const std::function<void(const QString& guest)>& take)
{
    // With `taking` false the test refuses every house. The drop position is ignored, and both
    // lambdas capture by reference, so they must not outlive this call.
    return handle_house_drop(
        event, guest_drag_mime(), [&](const QString& house) { return taking && house == guest_house; },
        [&](const QString& guest, const QPoint&) { take(guest); });
}

}  // namespace forms
