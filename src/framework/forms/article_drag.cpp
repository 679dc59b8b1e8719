/*
 * Carries an article as a house drag under its own MIME type; the house_drag functions do the
 * packing, reading and event handling, and the shared type string ties them together.
 */
#include "framework/forms/article_drag.h"

#include <QMimeData>

#include "framework/forms/house_drag.h"

namespace forms {

const QString& article_drag_mime()
{
    // Static because callers get a reference to it.
    static const QString m = QStringLiteral("application/x-hq-articledrag");
    return m;
}

QMimeData* make_article_drag(const QString& house, const QString& article)
{
    QMimeData* data = make_house_drag(article_drag_mime(), house, article);
    data->setText(article.trimmed());  // a plain input takes the number as text
    return data;
}

bool read_article_drag(const QMimeData* data, QString& house, QString& article)
{
    // `house` may already be filled when an empty article makes this false.
    return read_house_drag(data, article_drag_mime(), house, article) && !article.isEmpty();
}

bool handle_article_drop(QEvent* event, const std::function<bool(const QString& house)>& fits,
                         const std::function<void(const QString& article, const QPoint& at)>& take)
{
    return handle_house_drop(event, article_drag_mime(), fits, take);
}

}  // namespace forms
