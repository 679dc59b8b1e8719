// s_dta: the payment orders of a house (s_dta). Page 1 lists them, open orders first (the
// order of tag lkey: house, payment reference, row number): the first column "X" for a
// disabled open order, the reference as a number for a paid one. Page 2 holds the order.
// An order is open while its payment reference is blank; a paid one is read-only here (it
// can be copied, and the copy is open). Orders are written through
// engines::accounting::payment_orders, the one writer the accounting booking uses too: bank data
// without blanks, a new order open, a paid order never changed, a payment reference only
// with the bank right.
//
// The supplier input carries the picker button and takes suppliers dragged from the
// supplier list of the same house; leaving it with another supplier takes that supplier's
// account holder and bank data.
#pragma once

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/hooked.h"
#include "framework/forms/nelvtextbox.h"

class QCheckBox;
class QPushButton;

namespace desk_api {
class supplier_button;
}

namespace accounting {


class s_dta : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_dta(QWidget* parent = nullptr);

    using text_box = forms::hooked<nelvtextbox>;
    text_box *i_suppli = nullptr, *i_jrefno = nullptr, *i_iban = nullptr, *i_account = nullptr;
    nelvcmdbutton* cmdsuppli = nullptr;
    desk_api::supplier_button* suppliers = nullptr;
    nelvtextbox* x_jben_date = nullptr;  // the list's payment-date limit, for its layouts
    QCheckBox* x_dta = nullptr;          // the list's flag, for its layouts

    void init() override;
    void refresh_form() override;
    // Leaving the supplier input (also after a pick or a drop).
    void supplier_left();
    // The current order is paid.
    bool paid() const;

private:
    void install_hooks();
    void mask_bank_data();
    QString text(const char* field) const;
    QString supplier_shown_;  // the number the input showed at its last refresh or leaving
    bool bank_right_ = true;
};

}  // namespace accounting
