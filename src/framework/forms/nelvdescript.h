// nelvdescript: the read-only description box "d_" + field beside a code field: it shows
// the description of the code that "i_" + field holds, in the user's language (a single
// blank when the code or its text is missing), cut to its width unless `noautowidth`.
// It follows the record on every refresh.
#pragma once

#include <QLineEdit>

#include "framework/forms/form_control.h"
#include "framework/framework_fwd.h"

class nelvdescript : public QLineEdit, public forms::form_control {
    Q_OBJECT
public:
    explicit nelvdescript(const QString& name, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override { return xbase::value(full_); }
    void set_value(const xbase::value& v) override;

    bool noautowidth = false;
    QString field() const;   // the name without "d_", at most 10 characters

protected:
    void on_refresh() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

    // The description of `code` in the code list of `field`, as nelv::code_descript gives
    // it, kept with the configuration's state (nelv::config_state) and the language: a box
    // refreshed while neither its code nor the configuration changed asks nothing.
    QString description(nelv& n, const QString& field, const QString& code);

private:
    void show_text();
    QString full_;
    // The text last cut to the box (measuring it is most of a refresh that changes nothing):
    // kept for the full text and the width it was cut for, until the font changes.
    QString cut_of_, cut_;
    int cut_width_ = -1;
    forms::kept_control input_;   // the code's input beside the box
    struct described {
        unsigned long long state = 0;  // 0: nothing kept
        QString field, code, language, text;
    } described_;
};
