// An article dragged from the article form's list (the control tag "articledrag"): the house
// (org + firm, 6 characters) and the article number under a private MIME type, so that an
// article input takes drops only from our lists and only of its own house. A drag of our
// house drags (house_drag.h), taken by targets through handle_article_drop.
#pragma once

#include <functional>

#include <QPoint>
#include <QString>

class QEvent;
class QMimeData;

namespace forms {

const QString& article_drag_mime();
QMimeData* make_article_drag(const QString& house, const QString& article);
// False when `data` carries no article of ours.
bool read_article_drag(const QMimeData* data, QString& house, QString& article);
// An article target's drag and drop events (handle_house_drop): an article of a house that
// `fits` is accepted and its drop handed to `take` with the drop's place in the target.
bool handle_article_drop(QEvent* event, const std::function<bool(const QString& house)>& fits,
                         const std::function<void(const QString& article, const QPoint& at)>& take);

}  // namespace forms
