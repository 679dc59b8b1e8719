/*
 * Keeps the bar's colour in the Window role of Shape1's palette, where set_color writes it and
 * color() reads it back.
 */
#include "framework/forms/gridbar.h"

#include <QFrame>

gridbar::gridbar(const QString& name, QWidget* parent, const QColor& c) : QWidget(parent)
{
    setObjectName(name);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::NoFrame);
    // Makes Qt fill the frame with its Window colour, the role set_color changes.
    Shape1->setAutoFillBackground(true);
    set_color(c);
}

void gridbar::set_color(const QColor& c)
{
    QPalette p = Shape1->palette();
    p.setColor(QPalette::Window, c);
    Shape1->setPalette(p);
}

QColor gridbar::color() const { return Shape1->palette().color(QPalette::Window); }

void gridbar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Shape1->setGeometry(rect());
}
