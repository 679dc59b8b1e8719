// nelv_calc_controls: the calculator's keypad: "C" (clear, as Esc), " = " (as Enter), the
// digits, the decimal point of the installation and the four operations. A key button acts
// exactly as the key on the keyboard; an operation button completes a pending step first.
#pragma once

#include <array>

#include <QWidget>

class m_calc;
class nelv_calc_button;

class nelv_calc_controls : public QWidget {
    Q_OBJECT
public:
    explicit nelv_calc_controls(m_calc& host, QWidget* parent);

    nelv_calc_button *b_c, *b_eq, *b_dot, *b_plus, *b_div, *b_mult, *b_sub;
    std::array<nelv_calc_button*, 10> b_digit{};   // b_0 .. b_9

    // The key code the decimal button sends: 44 for ",", 46 for ".", 0 for anything else.
    static int decimal_key();
    // The operation's button marked, the others at rest (1 add, 2 divide, 3 multiply,
    // 4 subtract; 0 none).
    void setcolors(int operation);

private:
    m_calc& host_;
};
