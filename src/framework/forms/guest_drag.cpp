#include "framework/forms/guest_drag.h"

#include <QMimeData>

#include "platform/xbase/convert.h"

namespace forms {

const QString& guest_drag_mime()
{
    static const QString mime = QStringLiteral("application/x-hq-guestdrag");
    return mime;
}

QMimeData* make_guest_drag(const QString& guest_house, const QString& guest)
{
    auto* m = new QMimeData;
    m->setData(guest_drag_mime(), (xbase::padr(guest_house, 6) + u'\n' + guest).toUtf8());
    return m;
}

bool read_guest_drag(const QMimeData* data, QString& guest_house, QString& guest)
{
    if (!data || !data->hasFormat(guest_drag_mime()))
        return false;
    const QString text = QString::fromUtf8(data->data(guest_drag_mime()));
    if (text.indexOf(u'\n') != 6)
        return false;
    guest_house = text.left(6);
    guest = text.mid(7);
    return true;
}

}  // namespace forms
