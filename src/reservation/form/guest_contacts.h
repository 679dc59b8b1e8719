// The contact persons of a guest: the guests of the same guest file whose `guestma` names
// it, as the reservation form's pages list them.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"

class QComboBox;
class QWidget;

namespace reservation {

// (name2 trimmed, guest number trimmed) of every contact of `master` (the number as stored)
// in the guest file of house `org` + `firm`, as stored, sorted by the text.
// `stored` is the contact the reservation holds: when it is no longer one of them it is still
// listed, last, as " - " + its number, so that the list shows what is stored.
std::vector<std::pair<QString, QString>> guest_contacts(db::session& s, const QString& org, const QString& firm, const QString& master,
                                                        const QString& stored = {});

// The contact chosen in such a list (or typed, or pasted) as a guest number is stored: right-
// aligned in the `width` of the field that takes it; blank stays blank.
QString contact_number(const QString& chosen, int width);

// Which guest's contacts a page of the reservation lists: the guest in `guest_field` of the
// head s_reser (guest_r on the stay page, guest_g on the customer page) and its contact in
// `contact_field` (guest_rco, guest_gco).
struct contact_fields {
    QString guest_field;
    QString contact_field;
    // The customer page sorts every entry by its text; the stay page lists the contacts in
    // their order, then a stored one that is none of them, and the entry for no contact last.
    bool sorted = true;
};

// The entries of such a list: the guest's contacts in the guest file of the house's guest-file
// house, a stored contact that is none of them (" - " + its number), and, when there is any,
// the entry for no contact: " - " + the reservation guest's name3 (the reservation's match1
// while that is blank) with a blank guest number; in the order `fields.sorted` says. None
// without a guest.
std::vector<std::pair<QString, QString>> contact_entries(db::session& s, const contact_fields& fields);

// The page's contact list (a form control) filled with those entries and set to the stored
// contact. It stands in the place of `name_box` while it has entries; `button` (the contact
// button) shows while the reservation names the guest.
void fill_contacts(db::session& s, const contact_fields& fields, QComboBox& list, QWidget& name_box, QWidget& button);

}  // namespace reservation
