#include "framework/forms/nelv_vbar.h"

#include <cmath>

#include <QFrame>
#include <QLabel>

namespace {

QString units_text(double u, double max)
{
    return QStringLiteral("%1 (%2)").arg(QString::number(u, 'g', 12), QString::number(max, 'g', 12));
}

}  // namespace

nelv_vbar::nelv_vbar(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    static const char* names[] = {"gray", "green", "yellow", "red", "orange"};
    static const QColor colours[] = {QColor(192, 192, 192), QColor(0, 170, 0), QColor(255, 230, 0),
                                     QColor(220, 0, 0), QColor(255, 140, 0)};
    for (int i = 0; i < 5; ++i) {
        auto* s = new QFrame(this);
        s->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Shape"));
        s->setAutoFillBackground(true);
        QPalette p = s->palette();
        p.setColor(QPalette::Window, colours[i]);
        s->setPalette(p);
        s->hide();
        shapes[size_t(i)] = s;
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Label"));
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
        l->hide();
        labels[size_t(i)] = l;
    }
    calcShapePos();
}

bool nelv_vbar::updateData(double total, double booked, double optional)
{
    if (!(total >= 0) || !(booked >= 0) || !(optional >= 0))
        return false;
    totalAvail = total;
    totalBook = booked;
    totalOpt = optional;
    if (!isNormalized)
        barNorm = getMaxUnits();
    calcShapePos();
    return true;
}

void nelv_vbar::normalize(double n)
{
    if (!(n >= 0))
        return;
    isNormalized = true;
    barNorm = std::floor(n);
    calcShapePos();
}

double nelv_vbar::getMaxUnits() const { return std::max(totalAvail, totalBook + totalOpt); }

void nelv_vbar::setNumbersShown(bool on)
{
    numbersShown = on;
    calcShapePos();
}

void nelv_vbar::calcShapePos()
{
    const int w = width(), h = height();
    const bool drawn = barNorm > 0;
    const double avail = drawn ? totalAvail : 0, booked = drawn ? totalBook : 0, opt = drawn ? totalOpt : 0;
    const double u = drawn ? double(h) / barNorm : 0;
    units[green] = std::min(booked, avail);
    units[yellow] = std::min(opt, avail - units[green]);
    units[red] = booked - units[green];
    units[orange] = opt - units[yellow];
    units[gray] = avail - booked - opt;   // free; may be negative
    const double max = getMaxUnits();

    std::array<int, 5> height{};
    height[gray] = int(std::lround(u * avail));
    for (int s : {green, yellow, red, orange})
        height[size_t(s)] = int(std::lround(u * units[size_t(s)]));
    std::array<bool, 5> shown{};
    shown[gray] = avail > 0;
    for (int s : {green, yellow, red, orange})
        shown[size_t(s)] = units[size_t(s)] > 0;

    shapes[gray]->setGeometry(0, h - height[gray], w, height[gray]);
    int bottom = h;
    for (int s : {green, yellow, red, orange}) {
        const int sh = shown[size_t(s)] ? height[size_t(s)] : 0;
        shapes[size_t(s)]->setGeometry(0, bottom - sh, w, sh);
        bottom -= sh;
    }
    for (int s = 0; s < 5; ++s) {
        shapes[size_t(s)]->setVisible(shown[size_t(s)]);
        QLabel* l = labels[size_t(s)];
        l->setText(units_text(units[size_t(s)], max));
        const QRect r = shapes[size_t(s)]->geometry();
        int top = r.top() + int(std::lround(r.height() / 2.0)) - 10;
        if (s == gray) {
            const int stacked = height[green] * shown[green] + height[yellow] * shown[yellow] +
                                height[red] * shown[red] + height[orange] * shown[orange];
            top = r.top() + int(std::lround((height[gray] - stacked) / 2.0)) - 10;
        }
        l->setGeometry(0, top, w, 20);
        const bool visible = numbersShown && (s == gray ? units[gray] > 0 : shown[size_t(s)]);
        l->setVisible(visible);
        if (visible)
            l->raise();
    }
}

void nelv_vbar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    calcShapePos();
}
