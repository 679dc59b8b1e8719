#include "framework/forms/nelv_calc_button.h"

#include <QMouseEvent>

nelv_calc_button::nelv_calc_button(const QString& name, const QString& caption, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    setText(caption);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMinimumSize(34, 28);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    paint(false, false);
}

void nelv_calc_button::paint(bool is_pressed, bool hover)
{
    QPalette p = palette();
    const bool dark = is_pressed || marked;
    p.setColor(QPalette::Window, dark ? QColor(192, 192, 192) : QColor(255, 255, 255));
    p.setColor(QPalette::WindowText, hover || marked ? QColor(128, 0, 0) : QColor(0, 0, 160));
    setPalette(p);
}

void nelv_calc_button::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (!marked)
        paint(true, true);
    emit pressed();
}

void nelv_calc_button::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (!marked)
        paint(false, rect().contains(e->position().toPoint()));
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void nelv_calc_button::enterEvent(QEnterEvent*)
{
    if (!marked)
        paint(false, true);
}

void nelv_calc_button::leaveEvent(QEvent*)
{
    if (!marked)
        paint(false, false);
}
