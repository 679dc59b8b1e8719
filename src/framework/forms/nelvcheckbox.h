// nelvcheckbox: the tick box of a logical field, "i_" + field. Its visible text is the prompt
// beside it; the box takes only its tooltip, from the `header` of the field's "LA" row, read
// at the start and on a house refresh. The style draws its focus frame.
#pragma once

#include <QCheckBox>

#include "framework/forms/form_control.h"
#include "framework/forms/input_props.h"

class nelvcheckbox : public QCheckBox, public forms::form_control, public forms::input_props {
    Q_OBJECT
public:
    explicit nelvcheckbox(const QString& name, QWidget* parent = nullptr, const QString& source = {});

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::check_box; }
    xbase::value value() const override { return xbase::value(isChecked()); }
    void set_value(const xbase::value& v) override;
    void set_in_error(bool on) override;

protected:
    void on_refresh() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool started_ = false;
};
