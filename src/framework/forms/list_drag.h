// list_drag: a drag that starts from one column of a list, as the article list and the text
// library start theirs: a press of any button but the right one on a cell of that column
// arms it, a move beyond the system's drag distance starts it with the data `make` gives
// (none: no drag), a release disarms it. The list's form hands its viewport's events here.
#pragma once

#include <functional>

#include <QPoint>

class QAbstractItemView;
class QEvent;
class QMimeData;

namespace forms {

class list_drag {
public:
    list_drag(QAbstractItemView& list, int column, std::function<QMimeData*()> make);
    // True when the event started the drag (it is then consumed).
    bool handle(QEvent* e);

private:
    QAbstractItemView& list_;
    int column_;
    std::function<QMimeData*()> make_;
    QPoint start_;
    bool armed_ = false;
};

}  // namespace forms
