// page_combo: a combo box of a reservation page's own making (lists the page fills, parts
// of a field) that runs the control steps as a user's focus does; a pick from the list is
// the user's confirmation, and `on_valid` the page's step after it.
#pragma once

#include <functional>

#include <QComboBox>

#include "framework/forms/form_control.h"
#include "framework/forms/user_steps.h"

namespace reservation {

class page_combo : public QComboBox, public forms::form_control {
public:
    page_combo(const QString& name, QWidget* parent, const QString& source) : QComboBox(parent)
    {
        setObjectName(name);
        control_source = source;
        connect(this, &QComboBox::activated, this, [this](int) { forms::confirm(*this); });
    }
    std::function<void()> on_valid;
    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::combo_box; }
    bool valid() override
    {
        if (on_valid)
            on_valid();
        return true;
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        if (forms::user_steps::focus_in(*this, e))
            QComboBox::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QComboBox::focusOutEvent(e);
        forms::user_steps::focus_out(*this, e);
    }
};

}  // namespace reservation
