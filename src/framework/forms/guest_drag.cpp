#include "framework/forms/guest_drag.h"

#include <QDropEvent>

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
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* e = static_cast<QDropEvent*>(event);
    QString house, guest;
    if (!taking || !read_guest_drag(e->mimeData(), house, guest) || house != guest_house) {
        e->ignore();
        return true;
    }
    e->acceptProposedAction();
    if (type == QEvent::Drop)
        take(guest);
    return true;
}

}  // namespace forms
