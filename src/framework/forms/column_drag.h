// column_drag: the drag a list starts from one of its columns (a number column that the
// inputs of other forms take): armed by a press of any mouse button but the right one on a
// cell of that column, started once the mouse has moved the platform's drag distance, with
// the data `make` gives for the current row (nullptr: nothing to drag, the press is spent).
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>

class QAbstractItemView;
class QMimeData;

namespace forms {

class column_drag : public QObject {
public:
    column_drag(QAbstractItemView& list, int column, std::function<QMimeData*()> make);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAbstractItemView& list_;
    int column_;
    std::function<QMimeData*()> make_;
    bool armed_ = false;
    QPoint start_;
};

}  // namespace forms
