// Drags of the system's own lists that carry a house (org + firm, 6 characters) and a
// payload under a private MIME type, so that a target takes drops only from our lists and
// can hold them to its house: guests (guest_drag.h), articles (article_drag.h) and text
// modules of a house's text library, whose payload is the module's text.
#pragma once

#include <functional>

#include <QPoint>
#include <QString>

class QEvent;
class QMimeData;

namespace forms {

QMimeData* make_house_drag(const QString& mime, const QString& house, const QString& payload);
// False when `data` carries nothing of type `mime` in the house-and-payload form.
bool read_house_drag(const QMimeData* data, const QString& mime, QString& house, QString& payload);

// The one way a target takes such drags: its drag and drop events go here. A drag of `mime`
// whose house `fits` is accepted (the pointer says so while it moves) and its drop handed
// to `take` with the payload and the drop's place in the target; any other drag, ours of
// another house or another program's, is refused. True when `event` was a drag or a drop
// (handled), false for every other event.
bool handle_house_drop(QEvent* event, const QString& mime, const std::function<bool(const QString& house)>& fits,
                       const std::function<void(const QString& payload, const QPoint& at)>& take);

const QString& text_drag_mime();
bool read_text_drag(const QMimeData* data, QString& house, QString& text);

}  // namespace forms
