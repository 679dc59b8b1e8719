// m_calendar: the date picker of a date or date-time box: three consecutive months side by
// side, buttons a month and a year back and forward, today's month and the box's month.
// A click on a day writes it into the box through the box's own entry steps (When,
// GotFocus, the value, Valid, LostFocus), as if it was typed, and the picker closes; a
// date-time box keeps the hour and minute it held. The picker closes without change as
// soon as another window becomes active; a disabled box (a form in browse) is never
// written.
#pragma once

#include <array>

#include <QPointer>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelv_calendar_day.h"
#include "framework/forms/nelvform.h"

class QPushButton;
class nelv_calendar_month;

class m_calendar : public nelvform, public calendar_host {
    Q_OBJECT
public:
    // Opens a picker for `box` (may be null), with the prompt text for the caption and the
    // box's value; it registers itself in the box's `calendar`.
    static m_calendar* open_for(nelvtextbox* box, const QString& title, const xbase::value& value);

    m_calendar(nelvtextbox* box, const QString& title, const xbase::value& value, QWidget* parent = nullptr);
    ~m_calendar() override;

    QPointer<nelvtextbox> date_box;
    xbase::datetime current_date_box_value;   // empty when the box held no date
    xbase::date day;                          // a day of the first month shown

    std::array<nelv_calendar_month*, 3> months{};
    QPushButton *pmonth = nullptr, *nmonth = nullptr, *pyear = nullptr, *nyear = nullptr;
    QPushButton *today = nullptr, *current = nullptr;

    void day_pressed(const xbase::date& d) override;
    // Requests a new first month (a month number counted from January of year 1, 0-based);
    // false when the three months cannot be shown and the display stays.
    bool show_months(long long first_month, bool opening = false);
    // Steps the first month by `months` (the arrow buttons).
    void step(int months);

    void init() override;

protected:
    void changeEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QString title_;
    bool value_is_datetime_ = false;
    bool value_empty_ = true;
    QString month_header(int month);
};
