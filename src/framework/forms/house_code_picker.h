// house_code_picker: the picker of a house code beside an organisation input (i_firm of the
// pool editor and of the cash points' link settings). Its list holds the houses of s_firm
// whose org is the organisation shown in `org_input`, with each house's name, rebuilt on every refresh; the read-only box d_firm
// shows the name of the house that the shown org and code make up (empty without one); a
// picker named i_<field> names it d_<field>. With `limited`, a user whose house list
// (g_limitfirm) is not empty is offered only the houses in it.
#pragma once

#include "framework/forms/nelvcombobox.h"

class QLineEdit;

namespace forms {

class house_code_picker : public nelvcombobox {
    Q_OBJECT

public:
    house_code_picker(const QString& name, const QString& org_input, QWidget* parent = nullptr);

    QLineEdit* description_box = nullptr;  // d_firm
    bool limited = false;
    // The name of house org/firm in s_firm, trimmed; empty when there is none.
    QString house_name(const QString& org, const QString& firm) const;
    QString shown_org() const;

    bool when() override;  // entering: an organisation changed meanwhile empties the code
    bool valid() override;
    // The organisation input changed: the list refilled, the code and its name emptied (in
    // the edited row too while it is open for input).
    void org_changed();

protected:
    void on_refresh() override;

private:
    void rebuild();
    void show_description();
    QString org_input_;
    QString listed_org_;  // the organisation the list was built for
};

}  // namespace forms
