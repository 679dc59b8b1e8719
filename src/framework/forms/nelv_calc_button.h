// nelv_calc_button: a flat keypad button drawn by itself: blue text at rest, dark red under
// the pointer, grey while pressed. A key button acts on the press; an operation button on
// the click. The button of the pending operation keeps the marking the keypad gives it.
#pragma once

#include <QLabel>

class nelv_calc_button : public QLabel {
    Q_OBJECT
public:
    nelv_calc_button(const QString& name, const QString& caption, QWidget* parent);

    bool marked = false;   // the pending operation's button
    void paint(bool pressed, bool hover);

signals:
    void pressed();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};
