// nelvcmdfirm: the house button `cmdFirm` of the record button bar. It shows the form's
// house ("001/002 Seaside Hostel") and switches the whole form to another one: the click
// asks the house picker, and user() is the one switch that code uses too (the form's start
// on a house with its own installation, forms opened for a given house, the reservation
// pool).
//
// A switch honours the signed-on user's house list whoever asks for it, so a program-driven
// switch cannot reach a house the picker would not offer; a house whose data lie in another
// installation (s_firm.fuser12, read from the program's own house table) moves the form's
// tables there only when that folder, made canonical, holds an installation.
#pragma once

#include <functional>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvcmdbutton.h"

class nelvcmdfirm : public nelvcmdbutton {
    Q_OBJECT
public:
    explicit nelvcmdfirm(nelvform& form, QWidget* parent = nullptr);

    // The house picker a click opens: the form and its current house in, org+firm (6
    // characters) or the cancel value "# # # " out. The configuration layer sets it.
    using picker = std::function<QString(nelvform&, const QString& org, const QString& firm)>;
    static void set_picker(picker p);
    static const QString cancelled;  // "# # # "

    void click();
    // Switches the form to `orgfirm` (org 1-3, house 4-6; six blanks = the blank house).
    // False when the switch was refused (a house outside the user's list, or the form in
    // edit mode); the same house is no switch and true.
    bool user(const QString& orgfirm);
    // The same, also when the form already shows that house (its start on a house with an
    // installation of its own).
    bool switch_to(const QString& orgfirm, bool even_same);
    // Whether a switch to `orgfirm` would be taken: not in edit mode, not refused by the
    // form, and a house of the user's list; the user is told why a house is not his.
    bool may_switch_to(const QString& orgfirm);

    // A form that may not leave its house at the moment (changes of its own that a switch
    // would drop) says so here, for every caller; false keeps the house.
    std::function<bool(const QString& orgfirm)> may_switch;

    // "org/firm description" on house-scoped forms.
    void set_house_caption();
    void init_texts(nelv& n) override;

protected:
    void on_refresh() override;
    // The house's name is elided to the room the bar leaves it; its text stays whole.
    void paintEvent(QPaintEvent*) override;
    QSize minimumSizeHint() const override;

private:
    nelvbtns* bar() const;
    nelvform& form_;
};
