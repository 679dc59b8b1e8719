// An article dragged from the article form's list (the control tag "articledrag"): the house
// (org + firm, 6 characters) and the article number under a private MIME type, so that an
// article input takes drops only from our lists and only of its own house.
#pragma once

#include <QString>

class QMimeData;

namespace forms {

const QString& article_drag_mime();
QMimeData* make_article_drag(const QString& house, const QString& article);
// False when `data` carries no article of ours.
bool read_article_drag(const QMimeData* data, QString& house, QString& article);

}  // namespace forms
