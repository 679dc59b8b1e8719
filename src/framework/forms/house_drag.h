// Drags of the system's own lists that carry a house (org + firm, 6 characters) and a
// payload under a private MIME type, so that a target takes drops only from our lists and
// can hold them to its house: guests (guest_drag.h) and text modules of a house's text
// library, whose payload is the module's text.
#pragma once

#include <QString>

class QMimeData;

namespace forms {

QMimeData* make_house_drag(const QString& mime, const QString& house, const QString& payload);
// False when `data` carries nothing of type `mime` in the house-and-payload form.
bool read_house_drag(const QMimeData* data, const QString& mime, QString& house, QString& payload);

const QString& text_drag_mime();
QMimeData* make_text_drag(const QString& house, const QString& text);
bool read_text_drag(const QMimeData* data, QString& house, QString& text);

}  // namespace forms
