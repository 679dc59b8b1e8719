#include "framework/forms/nelv_callback_button.h"

nelv_callback_button::nelv_callback_button(const QString& name, int value, QWidget* parent)
    : nelvcmdbutton(name, parent), callback_value(value)
{
    setFocusPolicy(Qt::NoFocus);
    setFlat(true);
}
