// letter_dialog: the base of the two letter dialogs (one letter of a reservation, one reminder
// of a due date): a modal window deleted on close, the letter picked by its code with its
// description, the addressee rows whose buttons copy the fax number, the e-mail address and
// the address with the subject to the clipboard, the print button, whose click prints as the
// settings say and whose right click offers the output menu, and the letter queue's engine.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QLineEdit;
namespace engines::correspondence {
class f_spool;
}

namespace correspondence {

class letter_dialog : public nelvform {
    Q_OBJECT

public:
    ~letter_dialog() override;

    nelvcombobox* i_letter = nullptr;
    QLineEdit *d_letter = nullptr, *i_fax = nullptr, *i_email = nullptr, *i_subject = nullptr;
    nelvcmdbutton *cmdclipf = nullptr, *cmdclipe = nullptr, *cmdclips = nullptr;
    // The filed copy of the last output (empty when none was filed).
    QString filed_file;

    QString letter() const;   // the chosen code, as stored

protected:
    letter_dialog(const QString& name, QWidget* parent);

    // A box named `name` that the dialog fills (read-only and out of the tab order), or one
    // the user types into, taking the row's room.
    static forms::page_item letter_box(const QString& name, QLineEdit*& out, bool editable = false);
    // The letter's row: the code picker and its description.
    forms::page_item letter_row();
    // The fax, e-mail and subject rows with their clipboard buttons, and the buttons' copies
    // once the rows are placed.
    std::vector<forms::page_item> addressee_rows();
    void wire_addressee();
    // A click prints with the printer and export answers ("Y"/"N") of the output settings, a
    // right click asks them in the output menu.
    void wire_print_button(nelvcmdbutton& button, std::function<void(const QString& printer, const QString& exported)> out);
    // The queue's engine on the dialog's house.
    void make_spool();

    std::unique_ptr<engines::correspondence::f_spool> spool_;
};

}  // namespace correspondence
