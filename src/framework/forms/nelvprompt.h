// nelvprompt: the prompt beside an input control, named like the bare field ("arrival"
// beside "i_arrival"). Its text is the "LA" row of its name ("*** " and the name when the
// row is missing), cut to its width. With the row's applyprops "Y" it gives the input
// control "i_" + its name, and the control named in `secondprops`, the row's display rules:
// disabled or hidden for the user's level, format, mask, right alignment, list-only combo.
// A level character that hides the control empties the prompt as well; "Y" hides only the
// control. Texts are read at the start and again on a house refresh. A prompt with a fixed
// width cuts a longer text (ending it with "."); in a layout it shows the whole text.
#pragma once

#include <QLabel>

#include "framework/forms/form_control.h"

class nelvprompt : public QLabel, public forms::form_control {
    Q_OBJECT
public:
    explicit nelvprompt(const QString& name, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override { return xbase::value(text()); }
    void set_value(const xbase::value& v) override;
    QString display_text() const override { return text(); }

    QString secondprops;

    // Reads the row and applies its rules (the start; a house refresh runs it again).
    void start_prompt();
    // Assigns a text, cut to the prompt's width.
    void set_prompt_text(const QString& t);
    QString full_text() const { return full_; }

protected:
    void on_refresh() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void show_text();
    QString full_;
    bool started_ = false;
};
