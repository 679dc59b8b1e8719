// letter_rows: what the two letter dialogs (one letter of a reservation, one reminder of a due
// date) lay out and wire alike: the boxes they fill, the addressee rows whose buttons copy the
// fax number, the e-mail address and the address with the subject to the clipboard, and the
// print button, whose click prints as the settings say and whose right click offers the
// output menu.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "framework/forms/form_builder.h"

class QLineEdit;
class nelvcmdbutton;
class nelvform;

namespace correspondence {

// A box named `name` that the dialog fills (read-only and out of the tab order), or one the
// user types into, taking the row's room.
forms::page_item letter_box(const QString& name, QLineEdit*& out, bool editable = false);

// The fax, e-mail and subject rows with their clipboard buttons.
struct addressee_rows {
    QLineEdit*& fax;
    QLineEdit*& email;
    QLineEdit*& subject;
    nelvcmdbutton*& clip_fax;
    nelvcmdbutton*& clip_email;
    nelvcmdbutton*& clip_subject;

    std::vector<forms::page_item> rows() const;
    // The buttons' copies, once the rows are placed.
    void wire(QObject& dialog) const;
};

// A click prints with the printer and export answers of the output settings ("Y"/"N"), a
// right click asks them in the output menu.
void wire_print_button(nelvform& dialog, nelvcmdbutton& button, std::function<void(const QString& printer, const QString& exported)> out);

}  // namespace correspondence
