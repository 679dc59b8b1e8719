// code_paste: the paste mode of a list-and-edit form opened for another form's code input
// with the arguments house org, house firm, the input's name and the calling form. The form
// shows the caller's house (its house button stays off), stands on the code the input holds
// or the next one, and its button 1 shows the "cmdpaste" texts while it may paste: the caller
// is still there, in the form's house, and its input takes input (a caller without a record
// bar counts as taking it). The paste writes the current code into the input, runs the
// input's own check and closes the form. A caller that is gone ends the paste mode.
#pragma once

#include <span>

#include <QPointer>
#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/xbase/value.h"

namespace forms {

class code_paste {
public:
    struct opening {
        QString org, firm;                  // the house to show (the caller's)
        QPointer<nelvform> caller;          // set with target: paste mode
        form_control* target = nullptr;     // the caller's input
    };
    // The registry's arguments (org, firm, input name, calling form object).
    static opening from_args(std::span<const xbase::value> args);

    code_paste(nelvform& form, opening o);

    bool active() const { return o_.target != nullptr; }
    // Puts the form on the given house (in its load, before the tables are placed).
    void take_house() const;
    // The text the input holds, trimmed ("" without a target).
    QString typed() const;
    // The paste may happen now (the form's edit mode aside).
    bool allowed() const;
    // The bar's refresh: button 1's face and state, the house button off; a gone caller
    // forgotten.
    void refresh(nelvbtns& bar);
    // The form drops its minimise button when the caller has none (at its start).
    void match_caller_window() const;
    // `code` into the input, the input's check, the form closed; false when not allowed.
    bool paste(const QString& code);

    // The road of a form whose records (alias `records`) are keyed by the house and their
    // code (field `code`) in order lkey: button 1 of `bar` pastes the code of the record the
    // form stands on, and at the form's start (`stand_on_typed`, from its on_start) the window
    // matches the caller's and the form stands on the code the input holds, else on the next.
    void paste_on_button(nelvbtns& bar, const QString& records, const QString& code);
    void stand_on_typed(nelvbtns& bar, const QString& records);

private:
    nelvform& form_;
    opening o_;
};

}  // namespace forms
