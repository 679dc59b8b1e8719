#include "framework/forms/nelvprogressbar.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFrame>

nelvprogressbar::nelvprogressbar(const QString& name, QWidget* parent, int width, int height) : QWidget(parent)
{
    setObjectName(name);
    resize(width, height);
    shpBar = new QFrame(this);
    shpBar->setObjectName(QStringLiteral("shpBar"));
    shpBar->setFrameShape(QFrame::NoFrame);
    shpBar->setAutoFillBackground(true);
    QPalette p = shpBar->palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    shpBar->setPalette(p);
    nmaxwidth = width;
    place_bar();   // starts empty
}

xbase::value nelvprogressbar::value() const
{
    return xbase::value(xbase::decimal::from_double(npercent, 2));
}

void nelvprogressbar::set_value(const xbase::value& v)
{
    update(v.is_numeric() ? v.number().to_double() : 0.0);
}

void nelvprogressbar::update(double current)
{
    const double percent = std::clamp(current, 0.0, 100.0);
    if (percent == npercent)
        return;
    npercent = percent;
    place_bar();
    // A long job runs on the interface thread: let the bar be drawn now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void nelvprogressbar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    place_bar();
}

void nelvprogressbar::place_bar()
{
    nmaxwidth = width();   // a layout may have resized the bar since it was designed
    shpBar->setGeometry(0, 0, int(std::lround(npercent / 100.0 * nmaxwidth)), height());
}
