// nelveditbox: the memo edit box. Backspace at the very start does nothing (it never takes
// the focus back to the previous control); in browse it shows its text read-only; a field
// in error takes the error colour.
#pragma once

class QContextMenuEvent;

#include <QPlainTextEdit>

#include "framework/forms/form_control.h"
#include "framework/forms/input_props.h"

class nelveditbox : public QPlainTextEdit, public forms::form_control, public forms::input_props {
    Q_OBJECT
public:
    explicit nelveditbox(const QString& name, QWidget* parent = nullptr, const QString& source = {});

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::edit_box; }
    xbase::value value() const override { return xbase::value::memo(toPlainText()); }
    void set_value(const xbase::value& v) override;
    void apply_edit_state(bool enabled, bool read_only) override;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void on_refresh() override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};
