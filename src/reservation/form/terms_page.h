// terms_page: the terms page (page 5, "s_reser5" to configuration) of the reservation form.
// The payment and cancellation terms of the reservation head s_reser: three deposits with
// due dates, currencies and locks, the confirmation, the option expiry, the open credit, the
// deposit received, the cancellation date with its stages (or the four terms a guarantee
// code defines), the cancellation window, the card authorisation data; on the second inner
// page the due dates (s_dates) with booking date, cancellation date and booking value.
//
// Everything goes to the form's buffers and is saved or reverted with the reservation; the
// deposit posting buttons add lines to a new bill through the billing page (terms_billing).
// Only the card pre-authorisation (cmdref) writes at once: its card log row (s_cc).
//
// Controls carry the field names inside the container "page" (i_pinad1, i_pinad1d,
// i_st_conf, i_guarantee, i_cxl, i_grid1, i_cmdtax1 ...), so that callers and tests drive
// them as a user does: forms::enter, forms::set, forms::confirm, and click() for buttons.
#pragma once

#include "engines/prices/cash_balance.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include "framework/forms/form_page.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace reservation {

class page_header;
class stay_host;

// What the deposit posting buttons ask of the billing page (page 11), whose container
// implements it. Each step acts as the user's click or entry on that page would.
class terms_billing {
public:
    virtual ~terms_billing() = default;
    // A new open bill of the reservation, made the current bill head (i_jcmdhadd).
    virtual void add_bill() = 0;
    // A line of the current bill: a new row of the bill grid filled for the head
    // (addrecord), then the article, quantity 1, no benefit date and the price; the totals
    // refreshed and the row written back (writetable).
    virtual void add_line(const QString& article, const xbase::decimal& price) = 0;
    // Payment amount 1 or 2 of the current head, entered and confirmed as typed.
    virtual void set_payment(int which, const xbase::decimal& amount) = 0;
    // The focus on the issue button (cmdbill).
    virtual void focus_issue() = 0;
};

class terms_page : public forms::form_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser5";
    terms_page(nelvform& form, QWidget* host);
    ~terms_page() override;

    // The due-date grid started, the first refresh.
    void start_page() override;
    // Every control again (and, in edit mode on the shown page, the deposits and the
    // cancellation dates derived first).
    void refresh_page() override;
    // Shows inner page 1 (terms) or 2 (due dates), as cmddate1 does.
    void show_inner_page(int page);
    int inner_page() const;

    // --- buttons (their clicks) -----------------------------------------------------------
    void post_deposit(int deposit);   // i_cmdtax1, i_cmdtax2
    void post_all_deposits();         // i_cmdtax3
    void preauthorise();              // cmdref
    void add_date();                  // i_cmdAdd
    void delete_date();               // i_cmdDel

    // --- the due-date grid ------------------------------------------------------------------
    // The cell `field` (termdate, closed, autoctrl, terminfo) of the grid's current row takes
    // `value` as a confirmed entry, under the grid's rules; false when the cell refuses it.
    bool confirm_date_cell(const QString& field, const xbase::value& value);
    // Whether the cell `field` of the current row takes typing now.
    bool date_cell_takes(const QString& field) const;
    // The entries of the grid's right-click menu for the current row (1 add, 2 delete).
    QList<int> date_menu_entries() const;
    // Runs entry 1 (add) or 2 (delete) of that menu, as chosen.
    void date_menu_chosen(int entry);

    // The text a balance field shows when the cash program cannot be asked.
    static QString interface_missing() { return QStringLiteral("Interface!?"); }

private:
    struct controls;
    class card_host;
    // --- the layout: the page's outline and its parts
    void build();
    forms::page_item inner_pages();
    forms::page_item terms();
    forms::page_item deposit(int k);
    forms::page_item balance(const QString& field, const QString& currency, const QString& info, bool prepayment);
    std::vector<std::vector<forms::page_item>> payment_rows();
    std::vector<std::vector<forms::page_item>> cancellation_rows();
    forms::page_item dates();
    forms::page_item button(const QString& name, std::function<void()> click, const QString& second = {});

    db::cursor& head() const;
    db::cursor* cursor(const char* alias) const;
    f_hq* hq() const;
    bool noroomcheck() const;
    bool page_shown() const;
    bool modified(const QString& field) const;
    void lock_when_modified(const QString& field, const QString& lock);
    // Typing `field` of deposit `deposit` (1-3) locks it while it has a due date.
    void lock_deposit(int deposit, const QString& field);
    void dates(const QString& type);
    void derive();
    void show_tax_buttons();
    void show_guarantee();
    void show_balance(bool prepayment);
    void show_cxl();
    void cxl_valid();
    void deposit_date_valid(int deposit);
    void deposit_amount_valid(int deposit);
    void st_conf_valid();
    void st_confd_valid();
    void canceld_valid();
    void expire_valid();
    void creditdue_valid();
    bool current_bill_open() const;
    terms_billing* billing() const;
    QString deposit_article(const QString& pseudo_field);
    void after_posting(const QStringList& types);

    stay_host* host_ = nullptr;
    std::unique_ptr<page_header> header_;
    std::unique_ptr<controls> c_;
};

// The cancellation terms a guarantee code's control text defines: 4 terms of days before
// arrival and a percentage (positions 41-44, 139-142, 143-146, 147-151). `has` when any of
// them is not blank.
bool has_cancellation_terms(const QString& control);
// The texts of terms 1-4: the date (arrival less the days, the booking date when that is
// later), the percentage, "%" and the days in parentheses; empty for a blank term and for
// every term below one whose date fell on or before the booking date.
std::array<QString, 4> cancellation_terms(const QString& control, const xbase::date& arrival, const xbase::date& booked,
                                          const xbase::settings& set);

// The cash program's balance record and answer (engines::cash_balance).
using engines::prices::balance_answer;
using engines::prices::balance_record;
using engines::prices::read_balance;

}  // namespace reservation
