// s_internet: the editor of the channel connections, one row per account of a house at a
// booking channel or reporting service and booking kind. Bound to no house: it lists the
// connections of every house, each row names its own. Page 1 the list, pages 2 to 5 the
// record (channel and account, house and upload paths, defaults of imported bookings,
// reservation user fields), the record button bar below.
//
// The credentials (in_passwd, passkey) are typed into masked boxes bound to no field: a
// box shows nothing of what is stored ("***" as its placeholder while one is stored) and
// what is typed into it is sealed into the field at the save (engines::prices::channel_credentials).
// A copy's credentials are sealed again for its new id. A save of credentials of an HTTP
// family with in_secure off warns that they travel without TLS.
//
// The block rule (engines::prices::channel_blocks): a new row, or a row whose server or channel
// house changed, is refused when its block names another house or allotment (rules
// "org_eq", "firm_eq", "reg_eq"); a changed house or allotment goes to every row of the
// block in the same save.
#pragma once

#include <QPointer>

#include "framework/forms/bound_combo.h"
#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/hooked.h"
#include "framework/house_key.h"

class QLabel;
class QLineEdit;

namespace prices {

class s_internet : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_internet(QWidget* parent = nullptr);
    ~s_internet() override;
    void load() override;

    using list_box = forms::hooked<forms::bound_combo>;

    forms::house_code_picker* firm_picker = nullptr;  // i_firm
    nelvtextbox* i_in_passwd = nullptr;   // masked, bound to no field
    nelvtextbox* i_passkey = nullptr;     // masked, bound to no field
    QLineEdit* d_name = nullptr;          // the guest's name1 (else name2), city as tooltip
    QLineEdit* d_name3 = nullptr;
    nelvcmdbutton* i_button_g2 = nullptr;  // the guest form, pasting into i_guest
    nelvcmdbutton* i_button_b = nullptr;   // background colour
    nelvcmdbutton* i_button_f = nullptr;   // text colour
    QLabel* d_colour = nullptr;            // the colour sample "AB"
    list_box* i_template1 = nullptr;
    list_box* i_template2 = nullptr;
    list_box* i_template3 = nullptr;

    // The guest-file house (orgc + firmc, its key text) of the connection's house; the form
    // keeps s_firm on that house, so corgc()/cfirmc() give it to the guest form's paste.
    QString guest_house() const;
    QString corgc() const override { return framework::house_key::of_key(guest_house()).org(); }
    QString cfirmc() const override { return framework::house_key::of_key(guest_house()).firm(); }

    // The templates of the connection's house a list offers: a blank first entry when there
    // is at least one, then the descriptions in key order, "#SYSTEM#" ones left out.
    QStringList template_entries() const;
    // The colour buttons' work once a colour is chosen (the dialog's answer; nothing when
    // it was cancelled).
    void set_colour(bool background, int rgb);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::cursor& conn() const;
    void house_entered();
    void server_entered();
    void note_house();
    void org_changed();
    void firm_changed();
    void show_guest();
    void show_colours();
    void show_credentials();
    void fill_templates(list_box* box);
    void open_guest_form();
    void check_block();
    void save_children();
    void choose_colour(bool background);
    QString entered_house_;          // org + firm when a house picker took the focus
    QString browsed_id_;             // id of the row shown while browsing
    QString copied_from_;            // id of the row a copy was made of
    QPointer<nelvform> guest_form_;  // the guest window the guest button opened
};

}  // namespace prices
