// The guest buttons of the reservation form's pages, of the quick reservation and of the
// cash program's link settings. Each opens
// the guest form, through the form registry, as the picker of its guest box on its form (on
// the guest file of the form's house), keeps that window in its property "prop1", which the
// form's release closes or frees, and while the window is open brings it back instead of
// opening another. A left click picks; a right click (or the context-menu key) is the
// button's second action, mostly a new guest started on the picker's address page.
#pragma once

#include <functional>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

class QPushButton;

namespace desk_api::guest_picker {

// The button is usable while the guest form is registered.
void wire(QPushButton& button, std::function<void()> click, std::function<void()> right_click);

// The picker the button keeps, or nullptr.
nelvform* kept(const QPushButton& button);
// The kept picker shown and restored, else a new one for the box `box` of `caller`; nullptr
// when the guest form cannot be opened.
nelvform* open(QPushButton& button, nelvform& caller, const QString& box);
// The caller closes: the kept picker leaves paste mode and refreshes its buttons; it stays
// open as an ordinary guest form.
void release(QPushButton& button);
// open(); then, unless the picker is editing, a new guest on its address page.
nelvform* open_new(QPushButton& button, nelvform& caller, const QString& box);
// open() on the box of a contact of `master`; then, unless the picker is editing, the master
// copied into a new guest with the master as its master guest and the personal fields
// emptied, on the address page.
nelvform* open_new_contact(QPushButton& button, nelvform& caller, const QString& box, const QString& master);

// A name typed where a guest number belongs (text that is no number), in the box `box` of
// `caller` bound to `field` of the cursor `row`: the number of the one guest of the guest file
// `house` whose match code begins with it (upper-cased) goes into box and field; when none or
// several do, both are emptied and the picker of `button` opens for the clerk to choose in.
// False (nothing done) when the box holds a number or nothing.
bool take_by_name(db::cursor& guests, const QString& house, db::cursor& row, const QString& field, forms::form_control& box,
                  QPushButton& button, nelvform& caller);

// The form's record button bar is in edit mode.
bool editing(const nelvform& f);

}  // namespace desk_api::guest_picker
