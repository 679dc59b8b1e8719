#include "framework/forms/m_calendar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/forms/label_row.h"
#include "framework/forms/nelv_calendar_month.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

// Months counted from January of year 1, 0-based.
constexpr long long first_supported = 0;
constexpr long long last_supported = 9999LL * 12 - 1;

long long month_number(const xbase::date& d) { return (d.year() - 1) * 12LL + (d.month() - 1); }

xbase::date month_start(long long m)
{
    if (m < first_supported || m > last_supported)
        return {};
    return xbase::date::from_ymd(int(m / 12) + 1, int(m % 12) + 1, 1);
}

QPushButton* arrow(const QString& name, QStyle::StandardPixmap pix, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(pix));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

m_calendar* m_calendar::open_for(nelvtextbox* box, const QString& title, const xbase::value& value)
{
    auto* c = new m_calendar(box, title, value);
    c->start();
    c->show();
    c->raise();
    c->activateWindow();
    return c;
}

m_calendar::m_calendar(nelvtextbox* box, const QString& title, const xbase::value& value, QWidget* parent)
    : nelvform(QStringLiteral("m_calendar"), parent), date_box(box), title_(title)
{
    lorgfirm = false;
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowFlag(Qt::Tool, true);
    if (value.is_datetime() && !value.as_datetime().empty()) {
        current_date_box_value = value.as_datetime();
        value_empty_ = false;
    } else if (value.is_date() && !value.as_date().empty()) {
        current_date_box_value = xbase::datetime::from_parts(value.as_date());
        value_empty_ = false;
    }
    value_is_datetime_ = value.is_datetime();
    if (box)
        box->calendar = this;

    pmonth = arrow(QStringLiteral("pmonth"), QStyle::SP_ArrowLeft, this);
    nmonth = arrow(QStringLiteral("nmonth"), QStyle::SP_ArrowRight, this);
    pyear = arrow(QStringLiteral("pyear"), QStyle::SP_MediaSeekBackward, this);
    nyear = arrow(QStringLiteral("nyear"), QStyle::SP_MediaSeekForward, this);
    today = new QPushButton(this);
    today->setObjectName(QStringLiteral("today"));
    current = new QPushButton(this);
    current->setObjectName(QStringLiteral("current"));
    connect(pmonth, &QPushButton::clicked, this, [this] { step(-1); });
    connect(nmonth, &QPushButton::clicked, this, [this] { step(1); });
    connect(pyear, &QPushButton::clicked, this, [this] { step(-12); });
    connect(nyear, &QPushButton::clicked, this, [this] { step(12); });
    connect(today, &QPushButton::clicked, this, [this] { show_months(month_number(os::clock::today()) - 1); });
    connect(current, &QPushButton::clicked, this,
            [this] { show_months(month_number(current_date_box_value.to_date()) - 1); });

    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        months[size_t(i)] = new nelv_calendar_month(QStringLiteral("month%1").arg(i + 1), nelv1, this);
        row->addWidget(months[size_t(i)]);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pyear);
    buttons->addWidget(pmonth);
    buttons->addStretch(1);
    buttons->addWidget(today);
    buttons->addWidget(current);
    buttons->addStretch(1);
    buttons->addWidget(nmonth);
    buttons->addWidget(nyear);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addLayout(buttons);
    set_designed_size(560, 220);
}

m_calendar::~m_calendar()
{
    if (date_box && date_box->calendar == this)
        date_box->calendar = nullptr;
}

QString m_calendar::month_header(int month)
{
    if (!nelv1.readlabel(QStringLiteral("LA"), QStringLiteral("month%1").arg(month, 2, 10, QLatin1Char('0'))))
        return {};
    QString t = xbase::alltrim(forms::label_column(nelv1, "header"));
    if (t.endsWith(u':'))
        t.chop(1);
    return t;
}

void m_calendar::init()
{
    nelvform::init();
    if (!title_.isEmpty())
        setWindowTitle(caption() + QStringLiteral(", \"") + title_ + QLatin1Char('"'));

    const xbase::date t = os::clock::today();
    const QString th = month_header(t.month());
    today->setText(th.isEmpty() ? QString() : th + QLatin1Char(' ') + QString::number(t.year()));
    const long long tm = month_number(t);
    long long first = tm;
    if (!value_empty_) {
        const xbase::date v = current_date_box_value.to_date();
        const long long vm = month_number(v);
        first = vm - 1;
        if (vm - 2 == tm)
            first = tm;
        else if (vm + 2 == tm)
            first = vm;
        const bool outside = vm != tm;
        current->setVisible(outside);
        const QString vh = month_header(v.month());
        current->setText(vh.isEmpty() ? QString() : vh + QLatin1Char(' ') + QString::number(v.year()));
    } else {
        current->setVisible(false);
    }
    show_months(first, true);
}

bool m_calendar::show_months(long long first_month, bool opening)
{
    long long m = first_month;
    if (m < first_supported && !value_empty_)
        m = month_number(current_date_box_value.to_date());
    if (m + 2 > last_supported)
        m -= 1;
    if (m < first_supported || m + 2 > last_supported) {
        if (!opening)
            return false;
        m = month_number(os::clock::today());
    }
    day = month_start(m);
    const xbase::value v = value_empty_ ? xbase::value(xbase::date())
                                        : xbase::value(current_date_box_value.to_date());
    for (int i = 0; i < 3; ++i)
        months[size_t(i)]->update(month_start(m + i), v);
    return true;
}

void m_calendar::step(int by)
{
    show_months(month_number(day) + by);
}

void m_calendar::day_pressed(const xbase::date& d)
{
    nelvtextbox* box = date_box;
    if (box && box->isEnabled() && !d.empty()) {
        xbase::value picked(d);
        if (box->value_kind == xbase::kind::datetime) {
            const xbase::datetime& v = current_date_box_value;
            picked = value_empty_ ? xbase::datetime::from_parts(d) : xbase::datetime::from_parts(d, v.hour(), v.minute());
        }
        forms::input(*box, picked);
    }
    close();
}

void m_calendar::changeEvent(QEvent* e)
{
    nelvform::changeEvent(e);
    // Another window became active: the picker goes, leaving the box as it was.
    if (e->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

void m_calendar::leaveEvent(QEvent* e)
{
    nelvform::leaveEvent(e);
    clear_day_under_mouse();
}
