// The drawn parts of the attraction calendar: the time axis, a day column, an event box and
// the drag proxy that follows the mouse while a box is moved. They hold what they show and
// hand every mouse event to the calendar control (a_attrcal), which owns selection and drag.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

#include "engines/attractions/attract_calendar.h"
#include "engines/attractions/attract_events.h"

namespace attractions {

class a_attrcal;

// A stored colour (red + 256 green + 65536 blue).
QColor colour_of(long long c);

// A state icon of an event (imgwarn, imglock, imgunlock, imgvou, imgvounew, imgvouupd, imgord,
// imgordnew, imgordupd) in `r`: its picture from the program folder ("iconsnew/voucher-new.bmp"
// and so on) where that file is there, else a marked square in the state's colour.
void paint_state_icon(QPainter& p, const QRect& r, const QString& icon);
// The same as a 16 x 14 picture, for a label.
QPixmap state_icon(const QString& icon);

class attrcaltime : public QWidget {
    Q_OBJECT

public:
    explicit attrcaltime(QWidget* parent);
    void set_marks(std::vector<engines::attractions::axis_mark> marks, int row_height);
    const std::vector<engines::attractions::axis_mark>& marks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<engines::attractions::axis_mark> marks_;
    int row_height_ = 0;
};

class attrcalcontainer : public QWidget {
    Q_OBJECT

public:
    attrcalcontainer(a_attrcal& cal, QWidget* parent);
    int day = 0;              // 0 = the first day
    xbase::date regdate;
    std::vector<int> lines;   // the hour lines' heights
    a_attrcal& grid;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// What a box shows, laid out by the calendar from its display row.
struct box_look {
    QString eventkey, caption, name;
    int bcolor = 16777215, fcolor = 0;
    long long numberat = 0;
    bool show_number = true;
    bool locked = false;
    QStringList icons;  // the icons shown, in their order (imgwarn, imglock, ...)
    xbase::date minregdate = xbase::date::from_ymd(100, 1, 1), maxregdate = xbase::date::from_ymd(9999, 1, 1);
    int begin = 0, end = 0;  // minutes of their own dates
    int trip = 0;
    engines::attractions::box_place place;
};

class attrcalevent : public QWidget {
    Q_OBJECT

public:
    attrcalevent(a_attrcal& cal, attrcalcontainer& column, box_look look, int gridpos);
    box_look look;
    int gridpos = 0;
    bool selected = false;
    attrcalcontainer& container;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    a_attrcal& cal_;
};

class attrcaldragdummy : public QWidget {
    Q_OBJECT

public:
    attrcaldragdummy(a_attrcal& cal, attrcalevent& origin, QPoint press);
    attrcalevent* origin;
    QPoint start;             // the press, in the calendar's coordinates
    bool taken = false;       // a drop here would be taken
    QString startlabel, endlabel;
    void dragmove(QPoint at);  // at: the mouse in the calendar's coordinates

protected:
    void paintEvent(QPaintEvent*) override;

private:
    a_attrcal& cal_;
};

}  // namespace attractions
