// page_header: the strip above the customer, board, text and paths pages of the reservation
// form: the reservation number `i_reg` (a key input, so never open on these pages), the
// reservation guest's name in `d_name2` (name1, else name2), in `d_name3` the guest's name3
// while the reservation names no contact of the guest, else the reservation's match code,
// and, where the page has one, the path navigator `d_count`.
//
// The guest is read from the house's guest file through the form's second guest view
// s_guest1, which is put back after the read, so the header never moves the form's views.
#pragma once

#include <functional>

#include <QString>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "reservation/form/page_controls.h"

class QWidget;
class path;

namespace reservation {

// The names of the current reservation's guest as the header shows them.
struct reser_guest_names {
    QString name;    // name1, else name2
    QString name3;   // name3, or the match code (see above)
    QString guestcode;
};
reser_guest_names guest_names(nelvform& form);

// Hands guest `number` of the house's guest file (s_guest1 in tag lkey, its order and place put
// back afterwards) to `read`; false when the house row or the guest is not there.
bool read_house_guest(db::session& s, const QString& number, const std::function<void(const db::cursor&)>& read);

// The builder of a reservation page: bound to the head s_reser, keyed by its tag `reg`, so
// the reservation number is the key input and its length the field's.
forms::form_builder page_builder(nelvform& form);

class page_header {
public:
    // `navigator` adds d_count.
    page_header(nelvform& form, bool navigator);

    // The strip as a line of the page's tree: its controls are made when the page lays it out.
    forms::page_item line();

    // The guest names of the current reservation (the controls follow their fields).
    void refresh();

    // Runs after every refresh of the form's controls (navigation, mode, house), for a page
    // that has no control of its own the form refreshes.
    std::function<void()> refreshed;

    nelvtextbox* i_reg = nullptr;
    forms::form_control* d_name2 = nullptr;
    forms::form_control* d_name3 = nullptr;
    path* d_count = nullptr;

private:
    nelvform& form_;
    bool navigator_;
};

}  // namespace reservation
