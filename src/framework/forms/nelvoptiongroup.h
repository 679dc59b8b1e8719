// nelvoptiongroup: a group of option buttons (Option1 .. OptionN) whose captions and
// tooltips come from the form's "FC" rows named like each button; a button without a row
// shows "*** " and the group's name. Its value is the number of the chosen button (0: none).
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QList>

#include "framework/forms/form_control.h"
#include "framework/forms/input_props.h"

class QRadioButton;

class nelvoptiongroup : public QGroupBox, public forms::form_control, public forms::input_props {
    Q_OBJECT
public:
    // `buttons` option buttons, laid out top to bottom (or left to right).
    nelvoptiongroup(const QString& name, int buttons, QWidget* parent = nullptr, const QString& source = {},
                    Qt::Orientation orientation = Qt::Vertical);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::option_group; }
    xbase::value value() const override;
    void set_value(const xbase::value& v) override;

    QRadioButton* button(int n) const;   // 1-based

    void read_texts();

protected:
    void on_refresh() override;

private:
    QList<QRadioButton*> buttons_;
    QButtonGroup group_;
    bool started_ = false;
};
