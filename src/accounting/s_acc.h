// s_acc: the accounting transactions of a house. The transaction type (code list
// "atransact") opens the header's inputs and sets the direction, the VAT and the numbering;
// account 1 and account 2 (code list "account", offered by type) decide the page: a plain
// booking, or with account 1 "*SPLIT" the split page of nine rows with their VAT and one
// discount. The book button runs the checks and the posting of engines::accounting_booking
// and shows the booking made; the inputs of the next booking are cleared as a clerk expects
// (the type, account 2, currency, dates and VAT stay).
#pragma once

#include <array>
#include <memory>

#include <QString>

#include "engines/account_slots.h"
#include "engines/accounting_booking.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableWidget;
class nelvcmdbutton;
class nelvtextbox;

namespace forms {
class page_item;
}

namespace engines {
class accounting_header;
class accounting_open_items;
class desk_booking;
}

namespace accounting {

class supplier_button;

class s_acc : public nelvform {
    Q_OBJECT
public:
    explicit s_acc(QWidget* parent = nullptr);
    ~s_acc() override;

    QComboBox *i_org = nullptr, *i_firm = nullptr;
    QLabel *d_org = nullptr, *d_firm = nullptr, *d_pos = nullptr;
    QComboBox* i_atransact = nullptr;
    QLabel *d_atransact = nullptr, *i_creditdeb = nullptr;
    QComboBox *i_account1 = nullptr, *i_account2 = nullptr;
    QLabel *d_account1_a = nullptr, *d_account2_a = nullptr;
    nelvtextbox *i_jben_date = nullptr, *i_jinvno = nullptr, *i_amount = nullptr, *i_currency = nullptr, *i_vat = nullptr,
                *i_reg = nullptr, *i_jbtext = nullptr, *i_suppli = nullptr, *i_jrefno = nullptr, *i_duedays = nullptr,
                *i_autopay = nullptr;
    QStackedWidget* Nelvpageframe1 = nullptr;
    QLabel* d_last = nullptr;
    // the split page
    std::array<QComboBox*, 9> i_split_account{};
    std::array<nelvtextbox*, 9> i_split_vat{}, i_split_amount{};
    std::array<QLabel*, 9> d_split_total{};
    QComboBox* i_gross = nullptr;
    nelvtextbox* i_discount = nullptr;
    QLabel *d_total = nullptr, *d_open = nullptr;
    // the open-items page
    QTableWidget* s_acc_grid = nullptr;
    QLabel* d_marked = nullptr;
    nelvcmdbutton *cmdPrint = nullptr, *cmdClose = nullptr;
    // the supplier's picker button beside i_suppli and its drop (s_acc_supplier.cpp)
    nelvcmdbutton* cmdsuppli = nullptr;
    supplier_button* suppliers = nullptr;

    QString pos;                // the desk
    QString journal;            // the current journal code
    long long journalno = 0;

    // The type applied: inputs opened and closed, defaults set, the account lists for it.
    void apply_type();
    void account1_changed();
    void account2_changed();
    // The split page's totals shown again.
    void recalc(int reference = 0);
    // The open items of account 1 listed again (marks are lost); the marked amounts shown.
    void fillgrid();
    void show_marks();
    // A click on, an amount typed into, a right click on the amount to pay of row `row`.
    void mark(int row);
    void mark_typed(int row, const QString& text);
    void unmark(int row);
    // Books what the inputs hold; true when the booking was made.
    bool check();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void house_chosen(const QString& firm);
    void choose_desk();
    void fill_types();
    void fill_accounts(QComboBox& box, bool first, const QString& keep);
    void show_balance(QComboBox& box, QLabel& shown, bool first);
    void show_page();
    QString direction_mark(const QString& direction);
    void receipt_left();
    void reservation_left();
    void supplier_left();
    forms::page_item supplier_row();
    void wire_suppliers();
    engines::accounting_entry entry() const;

    engines::atransact_control type_;
    engines::accounting_inputs inputs_;
    std::unique_ptr<engines::desk_booking> desk_;
    std::unique_ptr<engines::accounting_booking> engine_;
    std::unique_ptr<engines::accounting_open_items> open_items_;
    std::unique_ptr<engines::accounting_header> header_;
    QString supplier_before_;  // the supplier shown when the input was entered or last left
    bool filling_ = false;
};

}  // namespace accounting
