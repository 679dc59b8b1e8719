// nelv_callback_button: a small picture button of a control's button strip that reports its
// `callback_value` to the strip (+1 a day later, -1 a day earlier, 0 the calendar). It reads
// no text row and its refresh does nothing.
#pragma once

#include "framework/forms/nelvcmdbutton.h"

class nelv_callback_button : public nelvcmdbutton {
    Q_OBJECT
public:
    nelv_callback_button(const QString& name, int value, QWidget* parent);
    int callback_value = 0;
    // a picture only: the form's start gives it no text
    void init_texts(nelv&) override {}

protected:
    void on_refresh() override {}
};
