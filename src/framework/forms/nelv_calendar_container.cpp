#include "framework/forms/nelv_calendar_container.h"

#include <QStyle>

#include "framework/forms/nelv_callback_button.h"
#include "framework/forms/nelvtextbox.h"

nelv_calendar_container::nelv_calendar_container(nelvtextbox* box) : QWidget(box), box_(box)
{
    setObjectName(box->objectName() + QStringLiteral("cal_button"));
    setFocusPolicy(Qt::NoFocus);
    date_next = new nelv_callback_button(QStringLiteral("date_next"), 1, this);
    date_prev = new nelv_callback_button(QStringLiteral("date_prev"), -1, this);
    calendar = new nelv_callback_button(QStringLiteral("calendar"), 0, this);
    date_next->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    date_prev->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    calendar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    for (nelv_callback_button* b : {date_next, date_prev, calendar}) {
        nelv_callback_button* button = b;
        connect(b, &QPushButton::clicked, this, [this, button] { callback_button_pressed(button->callback_value); });
    }
}

void nelv_calendar_container::resizeEvent(QResizeEvent*)
{
    const int h = height();
    const int small_w = h * 2 / 3 - 2;
    date_next->setGeometry(0, 1, small_w, h / 2 - 1);
    date_prev->setGeometry(0, h / 2, small_w, h / 2 - 1);
    calendar->setGeometry(small_w, 1, h - 2, h - 2);
    date_next->setIconSize(QSize(small_w - 2, h / 2 - 3));
    date_prev->setIconSize(QSize(small_w - 2, h / 2 - 3));
    calendar->setIconSize(QSize(h - 6, h - 6));
}

void nelv_calendar_container::callback_button_pressed(int value)
{
    if (value == 0) {
        box_->calendar_button_pressed();
        return;
    }
    if (!forms::enter(*box_))
        return;
    xbase::value v = box_->value();
    if (v.is_datetime()) {
        const xbase::datetime t = v.as_datetime();
        if (!t.empty())
            v = xbase::datetime::from_parts(t.to_date().add_days(value), t.hour(), t.minute());
    } else if (v.is_date()) {
        // An empty date stays empty: there is no day to count from.
        v = xbase::value(v.as_date().add_days(value));
    }
    forms::set(*box_, v);
    forms::confirm(*box_);
}
