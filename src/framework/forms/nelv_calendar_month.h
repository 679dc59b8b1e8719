// nelv_calendar_month: one month of the date picker: the title (month name and year), seven
// weekday heads starting on the installation's first day of the week (general setting
// "FirstDOW", 1 = Sunday .. 7 = Saturday, Monday when missing), and six weeks of day cells,
// weekends shaded, today ringed blue and the box's day ringed green (in front).
#pragma once

#include <array>

#include <QFrame>

#include "framework/framework_fwd.h"
#include "platform/xbase/value.h"

class QLabel;
class nelv_calendar_day;

class nelv_calendar_month : public QFrame {
    Q_OBJECT
public:
    // Reads its texts and the first weekday through `n` (the hosting form's nelv1).
    nelv_calendar_month(const QString& name, nelv& n, QWidget* parent);

    int FirstDOW = 2;
    xbase::date day;   // a day of the month shown
    int day_shift = 1;  // position of the month's first day in the displayed week

    // Shows the month of `day`; `current` (date or date-time) is the value to ring green.
    void update(const xbase::date& day, const xbase::value& current);

    QLabel* month = nullptr;
    std::array<QLabel*, 7> dow{};
    std::array<nelv_calendar_day*, 42> cells{};
    QLabel* today_marker() const;    // "today", nullptr when not in this month
    QLabel* current_marker() const;  // "current"

    // The general setting "FirstDOW" as read through `n`: 1..7, 2 when missing.
    static int first_dow(nelv& n);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place_markers();
    nelv& n_;
    QLabel* today_ = nullptr;
    QLabel* current_ = nullptr;
    nelv_calendar_day* today_cell_ = nullptr;
    nelv_calendar_day* current_cell_ = nullptr;
};
