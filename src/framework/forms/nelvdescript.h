// nelvdescript: the read-only description box "d_" + field beside a code field: it shows
// the description of the code that "i_" + field holds, in the user's language (a single
// blank when the code or its text is missing), cut to its width unless `noautowidth`.
// It follows the record on every refresh.
#pragma once

#include <vector>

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
    // The last few texts cut to the box (measuring is most of a refresh), each measured once
    // for the width they were cut for, until the width or the font changes: a box that goes
    // to and fro between a few texts measures none of them again.
    struct cut_text {
        QString full, cut;
    };
    static constexpr size_t kept_most = 8;
    std::vector<cut_text> cuts_;  // the newest first
    int cut_width_ = -1;
    forms::kept_control input_;   // the code's input beside the box
    // The descriptions of the last few codes, of one configuration state and language.
    struct described {
        QString field, code, text;
    };
    std::vector<described> described_;  // the newest first
    unsigned long long described_state_ = 0;  // 0: nothing kept
    QString described_language_;
};
