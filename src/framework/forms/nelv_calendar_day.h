// nelv_calendar_day: one of the 42 day cells of a month panel, `position` 1..42 in reading
// order. A cell outside the month is blank and carries no day, but stays visible so that it
// still takes mouse movements. A click hands the cell's day to the window hosting the panel
// (calendar_host::day_pressed); the cell under the pointer is recorded there and drawn red.
#pragma once

#include <QLabel>
#include <QPointer>

#include "platform/xbase/date.h"

class nelv_calendar_day;

// What a window hosting month panels offers their cells (the date picker).
class calendar_host {
public:
    virtual ~calendar_host() = default;
    virtual void day_pressed(const xbase::date& day) = 0;
    QPointer<nelv_calendar_day> day_under_mouse;
    // The pointer left every cell: the recorded one is drawn as usual again.
    void clear_day_under_mouse();
};

class nelv_calendar_day : public QLabel {
    Q_OBJECT
public:
    nelv_calendar_day(int position, QWidget* parent);

    int position = 0;
    xbase::date day;   // empty: a blank cell

    // Shows the day `position - day_shift + 1` of the month of `month_day`.
    void update(const xbase::date& month_day, int day_shift);
    void set_highlight(bool on);
    bool weekend() const { return weekend_; }

    // The click as the mouse gives it, for code that drives the picker.
    void press();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

private:
    void paint_colours();
    bool weekend_ = false;
    bool highlight_ = false;
};
