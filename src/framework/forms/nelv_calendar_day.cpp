#include "framework/forms/nelv_calendar_day.h"

#include <QMouseEvent>

namespace {

calendar_host* host_of(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* h = dynamic_cast<calendar_host*>(p))
            return h;
    return nullptr;
}

int last_day_of_month(const xbase::date& d)
{
    const xbase::date first_next = d.month() == 12 ? xbase::date::from_ymd(d.year() + 1, 1, 1)
                                                   : xbase::date::from_ymd(d.year(), d.month() + 1, 1);
    // December 9999 has no following month to count back from.
    return first_next.empty() ? 31 : first_next.add_days(-1).day();
}

}  // namespace

void calendar_host::clear_day_under_mouse()
{
    if (day_under_mouse)
        day_under_mouse->set_highlight(false);
    day_under_mouse = nullptr;
}

nelv_calendar_day::nelv_calendar_day(int pos, QWidget* parent) : QLabel(parent), position(pos)
{
    setObjectName(QStringLiteral("day%1").arg(pos));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setMinimumSize(22, 18);
    paint_colours();
}

void nelv_calendar_day::update(const xbase::date& month_day, int day_shift)
{
    const int n = position - day_shift + 1;
    if (month_day.empty() || n < 1 || n > last_day_of_month(month_day)) {
        day = {};
        weekend_ = false;
        setText(QString());
    } else {
        day = xbase::date::from_ymd(month_day.year(), month_day.month(), n);
        const int dow = day.dow();   // 1 = Sunday
        weekend_ = dow == 1 || dow == 7;
        setText(QString::number(n).rightJustified(2));
    }
    paint_colours();
}

void nelv_calendar_day::set_highlight(bool on)
{
    highlight_ = on;
    paint_colours();
}

void nelv_calendar_day::paint_colours()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, weekend_ ? QColor(255, 188, 121) : QColor(255, 255, 255));
    p.setColor(QPalette::WindowText, highlight_ ? QColor(200, 0, 0) : QColor(0, 0, 0));
    setPalette(p);
}

void nelv_calendar_day::press()
{
    if (day.empty())
        return;
    if (calendar_host* h = host_of(this))
        h->day_pressed(day);
}

void nelv_calendar_day::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        press();
}

void nelv_calendar_day::enterEvent(QEnterEvent*)
{
    calendar_host* h = host_of(this);
    if (!h || h->day_under_mouse == this)
        return;
    h->clear_day_under_mouse();
    h->day_under_mouse = this;
    set_highlight(true);
}
