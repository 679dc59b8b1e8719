// bill_host: what the billing page ("s_reser11") needs of the form that hosts it. The
// reservation form hosts it on its page 11; the cash desk (form "s_cash", in the money
// library) hosts it through forms::form_registry::make_page with its bill holder open as
// "s_reser". The page runs in cash mode when its form's name is "s_cash".
//
// The host's session has the page's cursors open under their names: s_reser (the
// reservation head, or the bill holder), s_jhead and s_journal in order ident, s_article,
// s_ptype, s_firm, s_guest1, c_number.
#pragma once

#include <optional>

#include <QString>

#include "engines/money/cash_buttons.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/forms/forms_fwd.h"
#include "platform/xbase/decimal.h"

namespace desk_api {

class bill_host {
public:
    virtual ~bill_host() = default;
    // The invoice arithmetic over the host's cursors.
    virtual f_hq& bill_engine() = 0;
    // The record button bar whose edit mode the page follows and whose saved set a booking
    // writes.
    virtual nelvbtns& bill_bar() = 0;
    virtual bool bill_editing() const = 0;
    // The page is the one shown (its refresh then runs the automatic invoice, where the host
    // has one).
    virtual bool bill_page_shown() const = 0;
    // Transaction code of the bills issued on this host ("05" reservation bill, "10" cash sale).
    virtual QString bill_transact() const = 0;
    // The current head changed (its record number, 0 for none).
    virtual void bill_head_moved(long long recno) = 0;
    // What the host derives before a bill is issued (the reservation's save children, the
    // cash desk's empty lines and split rows); false with the engine's last error.
    virtual bool bill_derive() = 0;
    // The reservation's billing state after an issue; nullopt where the host keeps none.
    virtual std::optional<QString> bill_state() = 0;
    // A void runs (the reservation's save then leaves its bills alone).
    virtual void bill_voiding(bool on) = 0;
    // A sale was issued and stored (cash mode): the desk's drawer opens before the receipt
    // prints, then the host starts its next bill. `last` is the page's LastTransaction.
    virtual void bill_open_drawer() {}
    virtual void bill_issued(const QString& last) { (void)last; }
    // One of the page's cash buttons clicked on a host that runs them itself (the cash desk);
    // false where the page runs it.
    virtual bool bill_cash_button(const engines::money::cash_buttons::button& b)
    {
        (void)b;
        return false;
    }
};

// The billing page as its host drives it (the page made by forms::form_registry::make_page
// ("s_reser11") is one): the steps a user's click runs, with the same checks.
class bill_page {
public:
    virtual ~bill_page() = default;
    // New open bill of the head (its bill counter raised).
    virtual bool new_bill() = 0;
    virtual bool new_bill_enabled() const = 0;
    // A line of the current open bill with `article` and `quantity`, completed as for an
    // article typed in (price, text, VAT, account) and written to its journal line.
    virtual bool add_article(const QString& article, const xbase::decimal& quantity) = 0;
    // Payment type 1 taken as if the user had chosen it.
    virtual void choose_payment(const QString& type) = 0;
    // The bill button: issue the current open bill (`quiet` non-empty: without question).
    virtual bool issue_bill(const QString& quiet = {}) = 0;
    virtual bool issue_enabled() const = 0;
    // The current head is an open bill of the head the page works on.
    virtual bool bill_open() const = 0;
    // The heads and lines read again (`keep_payments`: without recomputing the payments).
    virtual void reread(bool keep_payments) = 0;
    // The bill's split rows rebuilt and the lines shown at their last row.
    virtual void rebuild_split() = 0;
    // Text of the last issued receipt.
    virtual QString last_transaction() const = 0;
    // The current bill printed as the print button does: its click (the user's output
    // mode), or with `menu` its right click's choice of printer or export first; nothing,
    // without a word, where the bill's layout is not installed.
    virtual bool print_bill(bool menu) = 0;

    // --- what automatic billing (the booking import) drives, as a user would ---------------
    // Payment 1 of the current bill typed in (its checks, the remainder recomputed).
    virtual void enter_first_payment(const xbase::decimal& amount) { (void)amount; }
    // What remains to pay on the current bill after payments 1 to 3.
    virtual xbase::decimal remaining_amount() const { return {}; }
    // The desk the next issue books on, in place of the workstation's.
    virtual void issue_on_desk(const QString& desk) { (void)desk; }
    // The current bill's guest code and nationality pass their check rules (the messages
    // gathered in the form's errorm, emptied first).
    virtual bool head_rules_hold() { return true; }
    // In edit mode on an open bill: the reservation's prepayments booked on its other bills
    // become payment 2 (typed in, its checks run), and payment 1 gives way so that no more
    // than the bill's amount is paid.
    virtual void take_prepayments() {}
    // In edit mode on an open bill: what remains to pay (payment 4) added to payment 1 (typed
    // in, its checks run), payment 4 then 0.
    virtual void remainder_to_first_payment() {}
};

}  // namespace desk_api
