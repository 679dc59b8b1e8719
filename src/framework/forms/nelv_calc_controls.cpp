#include "framework/forms/nelv_calc_controls.h"

#include <QGridLayout>

#include "framework/forms/m_calc.h"
#include "framework/forms/nelv_calc_button.h"
#include "framework/globals.h"

int nelv_calc_controls::decimal_key()
{
    const QString& p = framework::g().inst.g_point;
    return p == QLatin1String(",") ? 44 : p == QLatin1String(".") ? 46 : 0;
}

nelv_calc_controls::nelv_calc_controls(m_calc& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("calc_control"));
    auto key = [this](const QString& name, const QString& caption, int code) {
        auto* b = new nelv_calc_button(name, caption, this);
        connect(b, &nelv_calc_button::pressed, this, [this, code] {
            if (code)
                host_.keypress(code);
        });
        return b;
    };
    auto op = [this](const QString& name, const QString& caption, int operation) {
        auto* b = new nelv_calc_button(name, caption, this);
        connect(b, &nelv_calc_button::clicked, this, [this, operation] { host_.choose_operation(operation); });
        return b;
    };
    b_c = key(QStringLiteral("b_c"), QStringLiteral("C"), 27);
    b_eq = key(QStringLiteral("b_eq"), QStringLiteral(" = "), 13);
    for (int i = 0; i < 10; ++i)
        b_digit[size_t(i)] = key(QStringLiteral("b_%1").arg(i), QString::number(i), 48 + i);
    b_dot = new nelv_calc_button(QStringLiteral("b_dot"), framework::g().inst.g_point.left(1), this);
    connect(b_dot, &nelv_calc_button::pressed, this, [this] {
        if (const int k = decimal_key())
            host_.keypress(k);
    });
    b_plus = op(QStringLiteral("b_plus"), QStringLiteral("+"), 1);
    b_div = op(QStringLiteral("b_div"), QStringLiteral("/"), 2);
    b_mult = op(QStringLiteral("b_mult"), QStringLiteral("*"), 3);
    b_sub = op(QStringLiteral("b_sub"), QStringLiteral("-"), 4);

    auto* g = new QGridLayout(this);
    g->setSpacing(3);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(b_c, 0, 0);
    g->addWidget(b_div, 0, 1);
    g->addWidget(b_mult, 0, 2);
    g->addWidget(b_sub, 0, 3);
    const int rows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g->addWidget(b_digit[size_t(rows[r][c])], r + 1, c);
    g->addWidget(b_plus, 1, 3, 2, 1);
    g->addWidget(b_eq, 3, 3, 2, 1);
    g->addWidget(b_digit[0], 4, 0, 1, 2);
    g->addWidget(b_dot, 4, 2);
}

void nelv_calc_controls::setcolors(int operation)
{
    const std::array<nelv_calc_button*, 4> ops{b_plus, b_div, b_mult, b_sub};
    for (int i = 0; i < 4; ++i) {
        ops[size_t(i)]->marked = operation == i + 1;
        ops[size_t(i)]->paint(false, false);
    }
}
