// nelvspinner: the number spinner of a numeric field. The first click after entering it
// selects the whole number (so typing replaces it); later clicks place the cursor.
// `uservalue` is a spare holder in which forms keep the last accepted value.
#pragma once

class QContextMenuEvent;

#include <QDoubleSpinBox>

#include "framework/forms/form_control.h"
#include "framework/forms/input_props.h"

class nelvspinner : public QDoubleSpinBox, public forms::form_control, public forms::input_props {
    Q_OBJECT
public:
    explicit nelvspinner(const QString& name, QWidget* parent = nullptr, const QString& source = {});

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::spinner; }
    xbase::value value() const override;
    void set_value(const xbase::value& v) override;
    quint64 look() const override;

    xbase::decimal uservalue = 0;
    bool select = false;

protected:
    // A text the spinner makes of the value set_value gives it passes at once: the value is
    // within its range at its decimals (the spinner bounded and rounded it), so the check
    // Qt's line runs on it, a parse of the text, would find the same.
    QValidator::State validate(QString& text, int& pos) const override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void on_refresh() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool set_up_ = false;
    bool setting_ = false;  // inside set_value's setValue
    // value() of the spinner's value at its decimals, kept for them: the text the number
    // makes and reads back is most of a refresh that changes nothing.
    struct valued {
        double of = 0;
        int decimals = -1;
        xbase::value v;
    };
    mutable valued valued_;
};
