#include "framework/forms/nelv_calendar_container.h"

#include <QIcon>
#include <QStyle>

#include "framework/forms/nelv_callback_button.h"
#include "framework/forms/nelvtextbox.h"

namespace {

// The strip's three pictures, made once for each style and kept with it (they go when it
// goes): a style renders its standard icons anew at every call, and a page of date boxes
// builds a strip for each box as it is first shown.
class strip_icons : public QObject {
public:
    explicit strip_icons(QStyle* style) : QObject(style)
    {
        setObjectName(QStringLiteral("hq_strip_icons"));
        next = style->standardIcon(QStyle::SP_ArrowUp);
        prev = style->standardIcon(QStyle::SP_ArrowDown);
        calendar = style->standardIcon(QStyle::SP_FileDialogContentsView);
    }
    static const strip_icons& of(QStyle* style)
    {
        // the one child of that name is this class's
        if (QObject* kept = style->findChild<QObject*>(QStringLiteral("hq_strip_icons"), Qt::FindDirectChildrenOnly))
            return *static_cast<const strip_icons*>(kept);
        return *new strip_icons(style);
    }
    QIcon next, prev, calendar;
};

}  // namespace

nelv_calendar_container::nelv_calendar_container(nelvtextbox* box) : QWidget(box), box_(box)
{
    setObjectName(box->objectName() + QStringLiteral("cal_button"));
    setFocusPolicy(Qt::NoFocus);
    date_next = new nelv_callback_button(QStringLiteral("date_next"), 1, this);
    date_prev = new nelv_callback_button(QStringLiteral("date_prev"), -1, this);
    calendar = new nelv_callback_button(QStringLiteral("calendar"), 0, this);
    const strip_icons& icons = strip_icons::of(style());
    date_next->setIcon(icons.next);
    date_prev->setIcon(icons.prev);
    calendar->setIcon(icons.calendar);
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
