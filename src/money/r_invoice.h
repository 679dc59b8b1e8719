// r_invoice: the invoice statements of a house. Page 1 the list of statements, page 2 one
// statement: its number, description and invoice recipient, the arrival and departure
// filters with their date selections, and its bills (i_grid over w_jhead, by invoice date);
// buttons add the bills of a reservation number, add those of every reservation of the
// recipient that meets the filters, remove the current bill or every bill. The record
// button bar adds, edits, copies, deletes, saves and prints (z_invoice).
//
// A new statement without a number gets the next one of the counter row "statno" at its
// save; when none can be drawn the save is refused ("msgbox10"): no statement is stored
// without a number. The lists and the bills are engines::money::invoice_statements.
#pragma once

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"

class QLineEdit;

namespace money {

class r_invoice : public forms::config_editor {
    Q_OBJECT

public:
    explicit r_invoice(QWidget* parent = nullptr);

    nelvgridbase* i_grid = nullptr;  // the statement's bills
    nelvtextbox* i_reg = nullptr;
    nelvcombobox *i_datesel1 = nullptr, *i_datesel2 = nullptr;
    QLineEdit *d_name2_i = nullptr, *d_datesel1 = nullptr, *d_datesel2 = nullptr;
    nelvcmdbutton *i_cmdadd1 = nullptr, *i_cmdadd2 = nullptr, *i_cmddel = nullptr, *i_cmdda = nullptr, *f_button_g2 = nullptr;

    // The buttons' steps (in edit mode, on the buffered statement).
    void cmdadd2_click();   // the bills of the reservation number in i_reg
    void cmdadd1_click();   // the bills of the recipient within the filters
    void cmddel_click();    // the bill of the grid's current row
    void cmdda_click();     // every bill
    // A date selection chosen for the arrival (1) or departure (2) filter.
    void choose_datesel(int which, const QString& code);
    // w_jhead from the buffered list.
    void fillgrid();
    // The statement's number at the save of a new one (the bar's uniquekey).
    void uniquekey();

private:
    void show_recipient();
    QString guest_house() const;
    void set_list(const QString& list);
};

}  // namespace money
