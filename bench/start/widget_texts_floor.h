// The texts a dialog shows, one a line in order ("label|...", "button|...", "edit|<its
// length>"), the visible widgets only: what bench_start compares between the sign-on form
// and its fair floor.
#pragma once

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace bench {

inline QByteArray widget_texts(const QWidget& top)
{
    std::vector<QByteArray> lines;
    for (const QWidget* w : top.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&top))
            continue;
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().trimmed().isEmpty())
            lines.push_back("label|" + l->text().trimmed().toUtf8());
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            lines.push_back("button|" + b->text().remove(u'&').trimmed().toUtf8());
        else if (const auto* e = qobject_cast<const QLineEdit*>(w))
            lines.push_back("edit|" + QByteArray::number(e->maxLength()));
    }
    std::sort(lines.begin(), lines.end());
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + '\n';
    return out;
}

}  // namespace bench
