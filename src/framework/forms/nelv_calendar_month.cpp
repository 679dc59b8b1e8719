#include "framework/forms/nelv_calendar_month.h"

#include "framework/general_settings.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/forms/nelv_calendar_day.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

QLabel* make_marker(const QString& name, const QColor& colour, QWidget* parent)
{
    auto* m = new QLabel(parent);
    m->setObjectName(name);
    m->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click on the ring picks its day
    m->setStyleSheet(QStringLiteral("background: transparent; border: 2px solid %1; border-radius: 9px;")
                         .arg(colour.name()));
    m->hide();
    return m;
}

}  // namespace

int nelv_calendar_month::first_dow(nelv& n)
{
    for (const QString& key : {QStringLiteral("FirstDOW"), QStringLiteral("firstdow")}) {
        if (const std::optional<QString> code = framework::general_settings::read(n.session(), key)) {
            const int v = int(xbase::val(*code).to_int());
            return v >= 1 && v <= 7 ? v : 2;
        }
    }
    return 2;
}

nelv_calendar_month::nelv_calendar_month(const QString& name, nelv& n, QWidget* parent) : QFrame(parent), n_(n)
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    FirstDOW = first_dow(n);

    month = new QLabel(this);
    month->setObjectName(QStringLiteral("month"));
    month->setAlignment(Qt::AlignCenter);
    month->setTextFormat(Qt::PlainText);
    QFont bold = month->font();
    bold.setBold(true);
    month->setFont(bold);

    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    for (int i = 0; i < 7; ++i) {
        const int d = ((FirstDOW - 1 + i) % 7) + 1;   // 1 = Sunday
        const int row = d - 1 == 0 ? 7 : d - 1;       // dow1 = Monday .. dow7 = Sunday
        auto* head = new QLabel(this);
        head->setObjectName(QStringLiteral("dow%1").arg(i + 1));
        head->setAlignment(Qt::AlignCenter);
        head->setTextFormat(Qt::PlainText);
        if (n.readlabel(QStringLiteral("LA"), QStringLiteral("dow%1").arg(row)))
            head->setText(xbase::alltrim(n.label()));
        if (d == 1 || d == 7) {
            QPalette p = head->palette();
            p.setColor(QPalette::WindowText, QColor(255, 0, 76));
            head->setPalette(p);
        }
        dow[size_t(i)] = head;
        grid->addWidget(head, 0, i);
    }
    for (int pos = 1; pos <= 42; ++pos) {
        auto* cell = new nelv_calendar_day(pos, this);
        cells[size_t(pos - 1)] = cell;
        grid->addWidget(cell, 1 + (pos - 1) / 7, (pos - 1) % 7);
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(month);
    v->addLayout(grid);

    today_ = make_marker(QStringLiteral("today"), QColor(0, 0, 255), this);
    current_ = make_marker(QStringLiteral("current"), QColor(0, 160, 0), this);
}

QLabel* nelv_calendar_month::today_marker() const { return today_cell_ ? today_ : nullptr; }
QLabel* nelv_calendar_month::current_marker() const { return current_cell_ ? current_ : nullptr; }

void nelv_calendar_month::update(const xbase::date& d, const xbase::value& current)
{
    if (!d.empty()) {
        const QString key = QStringLiteral("month%1").arg(d.month(), 2, 10, QLatin1Char('0'));
        if (n_.readlabel(QStringLiteral("LA"), key)) {
            QString t = xbase::alltrim(n_.label());
            if (t.endsWith(u':'))
                t.chop(1);
            month->setText(t + QLatin1Char(' ') + QString::number(d.year()).rightJustified(4, u'0'));
        }
    }
    today_cell_ = current_cell_ = nullptr;
    today_->hide();
    current_->hide();
    if (d.empty())
        return;
    day = d;
    const xbase::date first = xbase::date::from_ymd(d.year(), d.month(), 1);
    day_shift = ((first.dow() - FirstDOW + 7) % 7) + 1;
    xbase::date current_day;
    if (current.is_date())
        current_day = current.as_date();
    else if (current.is_datetime() && !current.as_datetime().empty())
        current_day = current.as_datetime().to_date();
    const xbase::date today = os::clock::today();
    for (nelv_calendar_day* c : cells) {
        c->update(d, day_shift);
        if (c->day.empty())
            continue;
        if (c->day == today)
            today_cell_ = c;
        if (!current_day.empty() && c->day == current_day)
            current_cell_ = c;
    }
    place_markers();
}

void nelv_calendar_month::place_markers()
{
    const auto place = [](QLabel* m, nelv_calendar_day* c) {
        if (!c) {
            m->hide();
            return;
        }
        m->setGeometry(c->geometry().adjusted(-2, -1, 2, 1));
        m->show();
        m->raise();
    };
    place(today_, today_cell_);
    place(current_, current_cell_);   // the green ring in front of the blue one
}

void nelv_calendar_month::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    place_markers();
}
