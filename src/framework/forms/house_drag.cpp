/*
 * Packs a house and a payload into one MIME entry as UTF-8, the house key first, then a line feed,
 * then the payload, and takes them apart again. Drop targets pass their events to one handler,
 * which reads the entry, asks the target whether the house fits and hands over the payload on the
 * drop alone.
 */
#include "framework/forms/house_drag.h"

#include <QDropEvent>
#include <QMimeData>

#include "framework/house_key.h"
#include "platform/xbase/convert.h"

namespace forms {

QMimeData* make_house_drag(const QString& mime, const QString& house, const QString& payload)
{
    // The object has no parent, so the caller owns it until a drag takes it over.
    auto* m = new QMimeData;
    m->setData(mime, (framework::house_key::of_key(house).key() + u'\n' + payload).toUtf8());
    return m;
}

bool read_house_drag(const QMimeData* data, const QString& mime, QString& house, QString& payload)
{
    if (!data || !data->hasFormat(mime))
        return false;
    const QString text = QString::fromUtf8(data->data(mime));
    const int width = framework::house_key::width();
    // The first line feed must follow the six house characters directly; later ones belong to the
    // payload.
    if (text.indexOf(u'\n') != width)
        return false;
    house = text.left(width);
    payload = text.mid(width + 1);
    return true;
}

bool handle_house_drop(QEvent* event, const QString& mime, const std::function<bool(const QString& house)>& fits,
                       const std::function<void(const QString& payload, const QPoint& at)>& take)
{
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // Enter and move events derive from QDropEvent, so the cast holds for all three types.
    auto* e = static_cast<QDropEvent*>(event);
    QString house, payload;
    // An empty `fits` refuses every drag.
    if (!read_house_drag(e->mimeData(), mime, house, payload) || !fits || !fits(house)) {
        e->ignore();
        return true;
    }
    e->acceptProposedAction();
    if (type == QEvent::Drop && take)
        take(payload, e->position().toPoint());
    return true;
}

const QString& text_drag_mime()
{
    static const QString mime = QStringLiteral("application/x-hq-textkeydrag");
    return mime;
}

bool read_text_drag(const QMimeData* data, QString& house, QString& text) { return read_house_drag(data, text_drag_mime(), house, text); }

}  // namespace forms
