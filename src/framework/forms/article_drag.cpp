#include "framework/forms/article_drag.h"

#include <QMimeData>

namespace forms {

const QString& article_drag_mime()
{
    static const QString m = QStringLiteral("application/x-hq-articledrag");
    return m;
}

QMimeData* make_article_drag(const QString& house, const QString& article)
{
    auto* data = new QMimeData;
    data->setData(article_drag_mime(), (house.leftJustified(6, u' ', true) + article).toUtf8());
    data->setText(article.trimmed());
    return data;
}

bool read_article_drag(const QMimeData* data, QString& house, QString& article)
{
    if (!data || !data->hasFormat(article_drag_mime()))
        return false;
    const QString text = QString::fromUtf8(data->data(article_drag_mime()));
    if (text.size() < 7)
        return false;
    house = text.left(6);
    article = text.mid(6);
    return true;
}

}  // namespace forms
