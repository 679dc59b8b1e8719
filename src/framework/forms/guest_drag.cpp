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

}  // namespace forms
