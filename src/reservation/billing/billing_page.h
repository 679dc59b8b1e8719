// billing_page: the billing page (page 11, "s_reser11" to configuration) of the reservation
// form. The reservation's bill heads in i_grid2, the lines of the current head in i_grid1
// over the work cursor w_journal (each row mirrors one s_journal line by its record number
// jrecno, negative while the line is only buffered), the guest code and nationality of the
// bill, its payments and the remaining amount, the cash desk; new bill (i_jcmdhadd), new
// line (i_jcmdadd), delete line (i_jcmddel), issue or void (cmdbill), print and preview
// (cmdpr, cmdpv).
//
// Lines and heads change in the form's buffers and are saved with the reservation, except
// the issue and the void, which write the bill in a transaction of their own with the
// receipt number drawn inside it, and leave the form out of edit mode. A booked bill is
// never changed again: its rows are read-only, and only a void (a storno receipt) undoes it.
//
// Callers (the terms page's deposit postings, automatic billing, the quick reservation)
// drive the page by its public steps, which run the checks a user's click meets.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "desk_api/bill_host.h"
#include "desk_api/widgets/text_library.h"
#include "engines/money/bill_booking.h"
#include "engines/money/cash_buttons.h"
#include "framework/forms/form_page.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"
#include "reservation/form/terms_page.h"

namespace reservation {

class s_reser;

class billing_page : public forms::form_page, public terms_billing, public desk_api::bill_page {
    Q_OBJECT
public:
    static constexpr const char* page_class = "s_reser11";
    // On the reservation form's page 11.
    billing_page(s_reser& form, QWidget* host);
    // On another form that hosts it (the cash desk, form "s_cash": cash mode).
    billing_page(nelvform& form, desk_api::bill_host& bill, QWidget* host);
    ~billing_page() override;

    // Its grids started; the bills are read at the first refresh, once the form has put its
    // cursors back.
    void start_page() override;
    // The bills read again as a caller's refresh asks: with the automatic invoice.
    void refresh_page() override { read_bills(); }

    // --- the page's steps, as a user's click runs them --------------------------------
    // New open bill of the reservation (its bill counter raised; refused above 9980).
    bool jcmdhadd();
    // Deletes the current open bill when it has no lines ("msgbox12" otherwise).
    bool jcmdhdel();
    // New line of the current open bill: a row of w_journal with its journal line.
    bool jcmdadd();
    // Deletes the current line (its journal line with it) of an open bill.
    bool jcmddel();
    // Issues the current open bill, or voids the current booked one. A non-empty
    // `quiet` asks nothing (automatic billing). True when the bill was written.
    bool cmdbill_click(const QString& quiet = {});
    // The current bill on paper: the preview; print by the standing output choice (a printer,
    // or the export dialog, which writes the PDF); `print` in a mode of forms::report_output
    // ("N", "Y", "V", "E", "A"). The layout is reports\r_invoice (the user's language first);
    // without it "msgbox1109" says which file is missing. False when nothing ran.
    bool cmdpv_click();
    bool cmdpr_click();
    bool print(const QString& mode);
    // The layout the bill prints with; empty when it is not installed (`last`: the last
    // name tried).
    QString invoice_layout(QString* last = nullptr) const;

    // --- the line grid ----------------------------------------------------------------
    // Fills the current (new, empty) row of w_journal for the current head and gives it
    // its journal line; drops the row when the head is not an open bill of the reservation.
    void addrecord();
    // Copies the current w_journal row into its journal line while that line is open.
    void writetable();
    // Empty: rebuilds w_journal from the current head; "AB" repaints the grid only; any
    // other text repaints it and the totals ("N": the bill total, without a rebuild).
    void refresh_grid(const QString& mode = {});
    // A cell of the current row confirmed (field name of its column): the article cell
    // fills the line from the article, every cell reprices and writes the line.
    bool cell_confirmed(const QString& field);
    // Sets a field of the current row as the user types it and confirms it.
    bool set_cell(const QString& field, const xbase::value& v);
    // The text library's target of the bill-text button: the current line's text.
    desk_api::text_library::target bill_text_target();
    // An article dragged from an article list onto the lines is taken while the bill is
    // open and edited and the article is of the bill's house: dropped on an article line it
    // becomes that line's article, as if typed into its cell; below the rows or on a
    // payment it makes a new line of quantity 1. `row` as the grid shows it, -1 below.
    bool article_drop_fits(const QString& house) const;
    bool article_dropped(int row, const QString& article);

    // The guest-ledger split of the current open bill (i_jcmdhsp2.user): its lines dated on
    // or before `cutoff` (empty: yesterday) go into a new bill under the reservation's next
    // bill number, balanced per benefit date by one line of the guest-ledger article
    // `article` (empty: "00"), and that bill is issued at once without a question. Net-tax
    // lines of those days are dropped (the totals make them again). The open bill's amount
    // and first payment are then raised by the moved total. "NO" when the current bill is
    // not open or has no such line (nothing changed); "ER" when the bill counter is above
    // 9980 or the new bill is still open after the issue; "OK" otherwise.
    QString jcmdhsp2_user(const xbase::date& cutoff = {}, const QString& article = {});

    // Every control that follows the current head's state; "NOPINAD" leaves the payments
    // as they are.
    void refresh_jstate(const QString& arg = {});
    // The bills of the reservation read again when it or the current bill changed; in edit
    // mode, with `with_invoice`, the automatic invoice first brings the open bill up to the
    // reservation (as the page's own refresh does while it is shown).
    void read_bills(bool with_invoice = true);
    // The head of i_grid2 chosen (its s_jhead record number).
    void choose_head(long long recno);

    // --- what the terms page's deposit postings drive -------------------------------------
    void add_bill() override { jcmdhadd(); }
    void add_line(const QString& article, const xbase::decimal& price) override;
    void set_payment(int which, const xbase::decimal& amount) override;
    void focus_issue() override;

    // --- what a host drives (desk_api::bill_page) -------------------------------------
    bool new_bill() override { return jcmdhadd(); }
    bool new_bill_enabled() const override;
    bool add_article(const QString& article, const xbase::decimal& quantity) override;
    void choose_payment(const QString& type) override;
    bool issue_bill(const QString& quiet = {}) override { return cmdbill_click(quiet); }
    bool issue_enabled() const override;
    bool bill_open() const override { return head_open(); }
    void enter_first_payment(const xbase::decimal& amount) override { set_payment(1, amount); }
    xbase::decimal remaining_amount() const override { return remaining(); }
    void issue_on_desk(const QString& desk) override;
    bool head_rules_hold() override;
    void take_prepayments() override;
    void remainder_to_first_payment() override;
    void reread(bool keep_payments) override;
    void rebuild_split() override;
    QString last_transaction() const override { return LastTransaction; }
    bool print_bill(bool menu) override;

    // Text of the last issued receipt: desk, "/", receipt number in 8 digits, a blank,
    // currency, a blank, amount.
    QString LastTransaction;

    // The current head is an open bill of the form's reservation.
    bool head_open() const;
    bool head_of_reservation() const;
    // The remaining amount of the current head (amount less payments 1 to 3).
    xbase::decimal remaining() const;

private:
    struct controls;
    void build();
    void connect_steps();
    void fill_heads();
    void fill_lines();
    void write_row(db::cursor& w, db::cursor& j);
    bool issue(bool quiet);
    bool void_bill(bool quiet);
    bool refused(const QString& row, const QString& detail = {});
    bool signs_fiscally() const;
    QString fiscal_mode() const;   // the house's sigcreate
    // The current head's card payments, one per terminal and kind (" " first terminal, "2"
    // second, "A" authorisation; empty: a "*" account that names no terminal), summed.
    struct card_payment {
        QString type, kind, driver;
        xbase::decimal amount;
        QStringList types;   // every payment type of the bill paid this way
    };
    std::vector<card_payment> card_payments() const;
    // Each terminal charges what it has not approved for the bill yet; its approval is
    // logged pending at once. Empty, or the failure's text.
    QString charge_cards(const std::vector<card_payment>& cards);
    // The account and text a terminal's approval gave the bill's payments of a kind
    // (out_account_c, out_artd1), as the bill's pending card-log rows keep them.
    struct card_booking {
        QString kind, account, text;
    };
    std::vector<card_booking> card_bookings(const QString& org, const QString& firm, const QString& ident, int jnumber) const;
    // Inside the issue's write: the payment lines of each approved kind book on the
    // terminal's account with its text, where the terminal gave them.
    void book_card_accounts(const std::vector<card_booking>& bookings, const std::vector<card_payment>& cards);
    // German receipt data of the current head ("Kassenbeleg-V1").
    QString receipt_process_data() const;
    QString head_key() const;   // org + firm + ident + bill number of the current head
    std::vector<xbase::value> head_fields() const;   // those fields, for a walk over its lines
    // The bill's own write: receipt drawn, `step` stamps the buffers and names the head to
    // stand on afterwards, the saved set written, the form out of edit mode. The receipt
    // number, or 0 after a refusal (`refusal` told) or a failed write (the form undone).
    long long write_bill(const QString& head_key, const std::function<QString(const engines::money::desk_numbers&)>& step,
                         const std::function<bool(const QString&)>& refusal,
                         const std::function<QString()>& receipt_data = {},
                         const std::function<QString(const engines::money::desk_numbers&)>& last = {});
    billing_page(std::unique_ptr<desk_api::bill_host> owned, nelvform& form, QWidget* host);
    bool editmode() const;
    // The page is hosted by the cash desk: bills of the desk's holder, issued as sales.
    bool cash_mode() const;
    // On the cash desk, the current head is the receipt just issued (printed after a sale).
    bool issued_receipt() const;
    // In cash mode, the check default of "jdayno" (minutes): above 0, sales are dated by
    // the desk's shift. 0 elsewhere.
    long long shift_dating_minutes();
    // The desk's counter row text ("pos-<desk>"), empty without one.
    QString desk_shift_row();
    // After a sale is issued in cash mode: drawer, receipt, the next bill (the host's).
    void after_sale();
    // The cash buttons of the page (51-57, 61-70): configured for the shown desk, enabled
    // in edit mode with a function; a click runs the button's steps (on the cash desk the
    // desk's own run).
    static std::vector<int> cash_numbers();
    void configure_cash_buttons();
    void cash_button_click(int number);
    bool enter_edit();
    void end_edit();
    QString reservation_key() const;
    db::cursor& c(const QString& alias) const;
    void payment2_before();
    void payment2_valid();
    void payment_valid();
    void guestcode_valid();
    QString desk() const;
    // The print run's lines (w_jprint): the bill's rows of w_journal without its payments.
    void fill_print_lines();
    // The address block of the invoice recipient (else the customer, else the guest); the
    // guest-file view stays on that guest.
    QStringList recipient_lines() const;
    QString state_text(const QString& state) const;
    // A field of the reservation's customer in the guest file (empty when none).
    QString customer_field(const QString& field) const;

    std::unique_ptr<controls> c_;
    xbase::decimal payment2_before_;
    bool filling_ = false;
    bool busy_ = false;        // the page's own step runs: the form's refresh leaves it be
    QString shown_key_;        // reservation, bill and mode the page was filled for
    QString shown_reservation_;
    desk_api::bill_host* host_ = nullptr;
    QString issued_key_;   // the sale being printed after its issue
    std::array<nelvcmdbutton*, 100> cash_buttons_{};
    std::array<engines::money::cash_buttons::button, 100> cash_config_{};
    QString cash_key_;     // desk and house the buttons were configured for
    std::unique_ptr<desk_api::bill_host> owned_;   // the reservation form's, made by the page
};

}  // namespace reservation
