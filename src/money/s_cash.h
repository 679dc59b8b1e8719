// s_cash: the cash desk's sale form. It has no bill screen of its own: page 2 hosts the
// reservation billing page ("s_reser11", made through the form registry) over the desk's
// bill holder (table s_cash, open as "s_reser"), beside the cash buttons 01-50, 60 and 71-99
// and the last receipt's text. Every sale is an open bill of the holder; its issue on the
// billing page books receipt "10" through the desk booking step, opens the desk's drawer,
// prints and starts the next bill at once.
//
// Starting a sale locks the holder: the desk's shared one, else (on "msgbox021") the user's
// own or one of its further instances 1..9. The scanner types into the keyboard: a prefix
// key (check default "barcode", modifiers "barcodea"), the code, Enter; the bill code
// ("barbill") issues the bill, an article's EAN adds a line of it.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QColor>

#include "desk_api/bill_host.h"
#include "engines/money/cash_buttons.h"
#include "engines/money/cash_sale.h"
#include "engines/reservation/f_hq.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

class QComboBox;
class QTime;

namespace money {

class s_cash : public nelvform, public desk_api::bill_host {
    Q_OBJECT

public:
    explicit s_cash(QWidget* parent = nullptr);
    ~s_cash() override;
    // Made, started and, with `quick` true, a sale started at once.
    static s_cash* make(bool quick);

    // --- state ------------------------------------------------------------------------
    const QString transact = QStringLiteral("10");
    QString pos;                 // the desk found at open
    QString cmdcashset;          // active button set, blank = base set
    bool pendingassign = false;  // a charge to a reservation saves the bill
    long long rec_jhead = 0;

    nelvpageframe* pages = nullptr;
    nelvbtns* bar = nullptr;
    QWidget* bill_host_widget = nullptr;   // where the billing page stands
    desk_api::bill_page* bill = nullptr;   // the hosted billing page (nullptr when missing)
    nelvdescript* d_lasttransaction = nullptr;

    // --- steps, as the form's buttons run them -----------------------------------------
    // Starts a sale (cEdit when idle, quick start): the holder locked and edited, a new bill
    // when the current one is not the holder's. True when a sale is edited afterwards.
    bool start_sale();
    // cEdit while editing: undo; cAdd: save; cExit: save an edited sale, then close.
    void undo_sale();
    bool save_sale();
    void close_form();
    bool editing() const;

    // One key as the scanner protocol sees it (character code, modifier mask); true when
    // it goes no further.
    bool scan_key(int code, int modifiers);
    // A scanned code: the bill code issues, an article's EAN adds a line.
    void barprocess(const QString& code);

    // The cash button `number` (1..99): its configuration and its click.
    const engines::money::cash_buttons::button& button(int number) const;
    nelvcmdbutton* button_widget(int number) const;
    void click_button(int number);
    // The right click: the editor of the button's row (c_code_b7), for users who may see its
    // menu entry and have level "30"; nullptr when refused.
    nelvform* edit_button(int number);
    // Every button configured again (a house or set switch).
    void configure_buttons();
    // Clock of the happy hour (tests).
    static void set_clock(std::function<QTime()> clock);

    // --- charge to room ------------------------------------------------------------------
    // The search text, the reservations of guests in the house and the charge button, shown
    // while a sale is edited by a user with the right to charge to rooms.
    nelvtextbox* i_resers = nullptr;
    QComboBox* i_reserf = nullptr;
    nelvcmdbutton* i_reser = nullptr;
    // The list filled from the search text; the first row chosen ("" with no match).
    void fillreser();
    // The charge of the open bill to the chosen reservation (`dialog`: the right click).
    // True when the bill was charged.
    bool charge_to_room(bool dialog = false);
    // --- end charge to room

    // The holder the form works on (its identity) and its open bill numbers.
    QString holder_ident() const;
    // The current head is an open bill of the holder.
    bool bill_of_holder() const;

    // --- desk_api::bill_host ---------------------------------------------------------
    f_hq& bill_engine() override { return *hq_; }
    nelvbtns& bill_bar() override { return *bar; }
    bool bill_editing() const override { return editing(); }
    bool bill_page_shown() const override;
    QString bill_transact() const override { return transact; }
    void bill_head_moved(long long recno) override { rec_jhead = recno; }
    bool bill_derive() override;
    std::optional<QString> bill_state() override { return std::nullopt; }
    void bill_voiding(bool) override {}
    void bill_open_drawer() override;
    void bill_issued(const QString& last) override;
    bool bill_cash_button(const engines::money::cash_buttons::button& b) override
    {
        run_click(b);
        return true;
    }

    forms::form_builder build;
    // The form's texts, then the buttons' captions from their rows (over the button texts).
    void init() override;
    // After a switch of house: the desk and its holder in the new house, the buttons again.
    void refresh_form() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void find_desk();
    void open_holder();
    bool lock_now(db::cursor& c);
    bool edit_holder();
    void after_edit();
    void children();
    void remember_bill();
    void restore_bill();
    void go_lowest_bill();
    void fill_holder_defaults();
    void refresh_buttons();
    void switch_set(const QString& set);
    bool table_bill(const QString& name);
    void run_click(const engines::money::cash_buttons::button& b);
    bool drawer();
    void refresh_charge();
    void rebill_reservation(const QString& ident);
    QString resers_typed_;

    std::unique_ptr<f_hq> hq_;
    engines::money::cash_sale::scan_reader scanner_;
    QString barbill_;
    std::array<engines::money::cash_buttons::button, 100> buttons_{};
    std::array<nelvcmdbutton*, 100> button_widgets_{};
    QString remembered_;           // key of the bill to stand on again
    bool prepared_ = false;        // the edit's own steps ran for this edit
    std::optional<QColor> page_colour_;
    nelvcmdbutton* cEdit = nullptr;
    nelvcmdbutton* cAdd = nullptr;
    nelvcmdbutton* cExit = nullptr;
};

}  // namespace money
