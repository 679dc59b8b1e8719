// s_acc: the accounting transactions of a house. The transaction type (code list
// "atransact") opens the header's inputs and sets the direction, the VAT and the numbering;
// account 1 and account 2 (code list "account", offered by type) decide the page: a plain
// booking, or with account 1 "*SPLIT" the split page of nine rows with their VAT and one
// discount. The book button runs the checks and the posting of engines::accounting::accounting_booking
// and shows the booking made; the inputs of the next booking are cleared as a clerk expects
// (the type, account 2, currency, dates and VAT stay).
#pragma once

#include <array>
#include <memory>

#include <QPointer>
#include <QString>

#include "desk_api/count_caller.h"
#include "engines/accounting/accounting_booking.h"
#include "engines/accounting/accounting_patterns.h"
#include "engines/money/account_slots.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableWidget;

namespace engines::money {
namespace account_balances {
class balance_cache;
}
class desk_booking;
}
namespace engines::accounting {
class accounting_header;
class accounting_patterns;
class accounting_receivables;
class accounting_open_items;
}

namespace desk_api {
class supplier_button;
}

namespace accounting {


class s_acc : public nelvform, public desk_api::count_caller {
    Q_OBJECT
public:
    // The money count of the form's desk hands its total back into the amount and the
    // currency, each through its own steps.
    void take_count(const xbase::decimal& total, const QString& currency) override;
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
    std::array<QLabel*, 9> d_split_total{}, d_split_account{}, d_split_rate{};
    std::array<nelvcmdbutton*, 9> i_split_calc{};
    QComboBox* i_gross = nullptr;
    nelvtextbox* i_discount = nullptr;
    QLabel *d_total = nullptr, *d_open = nullptr, *d_discount2 = nullptr, *d_discount = nullptr;
    // the open-items page
    QTableWidget* s_acc_grid = nullptr;
    QLabel* d_marked = nullptr;
    nelvcmdbutton *cmdPrint = nullptr, *cmdClose = nullptr;
    // the header's desk, project, article, buttons and displays
    QComboBox* i_posd = nullptr;
    QLabel *d_posd = nullptr, *posd_stat = nullptr;
    nelvtextbox *i_project = nullptr, *i_article = nullptr;
    ::i_article* i_article1 = nullptr;
    QLabel *d_article = nullptr, *d_reg_a = nullptr, *d_pinad1 = nullptr;
    nelvcmdbutton *cmdcount = nullptr, *i_calc = nullptr, *cmdorderar = nullptr, *i_button_g2 = nullptr;
    QLabel *d_lastposd = nullptr, *d_lastamount = nullptr, *d_lastaccount1 = nullptr, *d_lastaccount2 = nullptr;
    // the booking patterns
    QComboBox* i_pattern = nullptr;
    nelvcmdbutton *cmdpaadd = nullptr, *cmdpadel = nullptr;
    // the receivables page
    QTableWidget* s_acc_grid2 = nullptr;
    QLabel *d_rtotal = nullptr, *d_currency = nullptr;
    nelvcmdbutton *cmdPrint2 = nullptr, *cmdSearch = nullptr;
    QString ac_order = QStringLiteral("1");  // "2": the account lists by description
    QString showpage4, showpage4change;  // the page's mode ("A" credit, "D" deposit) and the last fill's
    // the supplier's picker button beside i_suppli and its drop (s_acc_supplier.cpp)
    desk_api::supplier_button* suppliers = nullptr;

    QString pos;                // the desk
    QString journal;            // the current journal code
    long long journalno = 0;

    // The type applied: inputs opened and closed, defaults set, the account lists for it.
    void apply_type();
    void account1_changed();
    // The type and account lists' choices, and the account lists taking typed codes.
    void wire_account_lists();
    // A code typed into account 1 or 2, taken when the input is left or Enter pressed.
    void account_typed(QComboBox& box);
    void account2_changed();
    // The split page's totals, rates, account names and discount figures shown again.
    void recalc(int reference = 0);
    forms::page_item split_page();
    void wire_split();
    void split_account_chosen(int k);
    // The open items of account 1 listed again (marks are lost); the marked amounts shown.
    void fillgrid();
    void show_marks();
    // A click on, an amount typed into, a right click on the amount to pay of row `row`.
    void mark(int row);
    void mark_typed(int row, const QString& text);
    void unmark(int row);
    // Books what the inputs hold; true when the booking was made.
    bool check();
    // The book command: the question (unless `printer` comes from the printer menu), the
    // booking, the receipt ("N" the default printer, "Y" with the printer dialog; empty: the
    // user's setting).
    bool book_and_print(const QString& printer = {}, bool ask = true);
    void print_receipt(const QString& printer);

    // The receivables page: the list for the mode, the deposit search, a row taken into the
    // header, marking, the marked rows booked one after the other.
    void fill_receivables();
    void search_deposits();
    void take_receivable(int row);
    void book_marked();
    // The booking patterns: the list, one loaded, the input saved, the selection deleted.
    void fill_patterns();
    void pattern_chosen();
    void save_pattern();
    void delete_pattern();
    void clear_pattern();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void house_chosen(const QString& firm);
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
    engines::accounting::accounting_entry entry() const;
    // the header's further inputs and displays (s_acc_header.cpp)
    forms::page_item header_extras();
    forms::page_item last_booking();
    void wire_header();
    void header_texts();
    void fill_desks();
    void show_desk();
    void desk_changed();
    void apply_type_extras();
    QString code_of_account(bool first) const;
    xbase::decimal number_of_amount() const;
    void amount_left();
    void show_reservation_balance();
    // The same for a reservation and accounts given (the booking just made, whose inputs
    // are cleared).
    void show_reservation_balance(const QString& reg, const QString& account1, const QString& account2);
    void article_changed(bool from_picker);
    void count_button();
    void calc_button();
    void show_last(const engines::accounting::accounting_outcome& o, const engines::accounting::accounting_entry& e);
    // the receivables page and the pattern row (s_acc_receivables.cpp, s_acc_patterns.cpp)
    forms::page_item receivables_page();
    forms::page_item pattern_row();
    void show_receivables();
    void wire_receivables();
    void receivables_texts();
    void wire_patterns();
    void load_pattern(const engines::accounting::accounting_pattern& p);
    void pattern_buttons();

    engines::money::atransact_control type_;
    engines::accounting::accounting_inputs inputs_;
    std::unique_ptr<engines::money::desk_booking> desk_;
    std::unique_ptr<engines::accounting::accounting_booking> engine_;
    std::unique_ptr<engines::accounting::accounting_open_items> open_items_;
    std::unique_ptr<engines::accounting::accounting_header> header_;
    std::unique_ptr<engines::accounting::accounting_patterns> patterns_;
    std::unique_ptr<engines::money::account_balances::balance_cache> balances_;
    std::unique_ptr<engines::accounting::accounting_receivables> receivables_;
    QString pattern_before_;   // the pattern selected when the list was entered or last left
    bool loading_pattern_ = false;
    bool batch_ = false;           // the marked receivables are being booked
    bool booked_lines_ = false;  // w_journal holds the booking just made
    // the type and account 1 as last applied: choosing the same again changes nothing
    QString type_before_, account1_before_;
    std::array<QString, 9> split_before_;  // each split row's account as last applied
    QString supplier_before_;  // the supplier shown when the input was entered or last left
    bool filling_ = false;
};

}  // namespace accounting
