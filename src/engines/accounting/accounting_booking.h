// accounting_booking: the booking of the accounting form: one accounting transaction ("35")
// per call, a journal head and its lines that move an amount between account 1 (or up to
// nine split accounts) and account 2, with VAT, with a reservation's open credit or
// prepayment, with the settlement of open items, with the payment of an open receipt and with
// a supplier payment order.
//
// `book` runs the checks of the check table (the keys in their order, every message
// collected), the reservation questions, and then the posting. The posting goes through the
// desk's one booking step (engines::money::desk_booking), so it takes the locks in the order every
// journal writer takes them: the heads first (here the heads of the open items to settle and
// the receipt to pay, taken before the step), then the reservation, the desk row and the
// journal row; receipt and posting numbers are drawn under those locks, and head, lines,
// settlements, reservation balances, paid receipt and payment order are saved with the
// counters in one transaction. A refused or failed booking leaves every buffer and every
// counter as it was.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/accounting/accounting_split.h"
#include "engines/money/account_slots.h"
#include "engines/money/desk_booking.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/framework_fwd.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::common {
class record_locks;
}

namespace engines::accounting {

// The accounting engines' own work area of a table (alias "acc_" + table) in `order`, so that
// the form's cursors keep their rows and orders.
db::cursor& accounting_area(db::session& s, const char* table, const char* order);

// Which inputs of the accounting form are open: set by the transaction type and, for the
// reference text, the due days and the auto-payment, by account 2.
struct accounting_inputs {
    bool atransact = true, jben_date = false, jinvno = false, account1 = false, amount = false, currency = false,
         account2 = false, reg = false, jbtext = false, suppli = false, project = false, article = false,
         vat = false, jrefno = false, duedays = false, autopay = false;
    QChar article_mode = u' ';  // 'Y' articles, 'P' packages, 'C' cash payment types

    // What a type opens (a type not in its list: the blank control, every input closed).
    static accounting_inputs of_type(const money::atransact_control& type);
    // Account 2's inputs; `found` false: the account is not in its list (all three close).
    void apply_account2(const money::account_control& account, bool found);
};

// The page of the form the header chooses, first match wins.
enum class accounting_page { plain = 1, split = 2, open_items = 3, receivables = 4 };
accounting_page choose_page(const QString& account1, const money::account_control* account1_control, const money::atransact_control& type);

// What the form's input record and its context hold for one booking.
struct accounting_entry {
    QString desk;        // the form's desk
    QString atransact;   // type code
    QString jmatch;      // the type's description as shown beside it
    QString account1, account2, vat, currency, jrefno, reg, jbtext, suppli, project, article, autopay;
    xbase::date jben_date;
    xbase::decimal jinvno, amount;
    long long duedays = 0;
    // split rows (account 1 "*SPLIT")
    std::array<QString, accounting_split::rows> split_account, split_vat;
    std::array<xbase::decimal, accounting_split::rows> split_amount;
    bool net = false;  // gross "2"
    xbase::decimal discount;
    // the open-items page: active, and its rows with an amount to settle
    bool open_items_page = false;
    struct settle_row {
        long long line = 0;              // record number of the open line in s_journal
        xbase::decimal shown_open;       // the open amount the list showed
        xbase::decimal amount;           // to settle (0: the row is left alone)
    };
    std::vector<settle_row> settle;
    accounting_inputs open;
    // A closed desk is re-opened by the shift advance (a booking no clerk watches, the web
    // payment of the booking import); otherwise g_aopenpos decides.
    bool reopen_closed_desk = false;
    // The caller's own change of the reservation in the booking's transaction, made on its
    // row as read again under its lock: an empty text, or the text row that refuses the
    // booking (the booking import clears the web payment it owes there, so that a payment
    // another program made meanwhile is not made again).
    std::function<QString(db::cursor& reservation)> on_reservation;
};

struct accounting_outcome {
    bool ok = false;
    // Refused or failed: "msgbox15" (with the store's error where it failed), "msgbox29",
    // "msgbox56"; done for failed checks (`errors`) and a question declined.
    framework::outcome failure;
    QString errors;       // the collected messages of the checks (CR LF between them)
    QString error_fields; // the fields to colour
    QString error_page;
    bool cancelled = false;  // a question was answered with the second button
    bool refill = false;     // the open amounts changed: the list is to be filled again
    money::desk_numbers numbers;
    long long head_recno = 0;
    std::vector<std::vector<xbase::value>> lines;  // every line written (w_journal)
    bool order_made = false;                       // a payment order was written
    QString letter;                                // the project's letter code (with a reservation)
    QString letter_guest;                          // its recipient
    explicit operator bool() const { return ok; }
};

class accounting_booking {
public:
    // Over the form's session and configuration access (form key "s_acc"); the house is the
    // configuration access's corg/cfirm.
    accounting_booking(db::session& s, nelv& n, money::desk_booking& booking);
    ~accounting_booking();

    // A question of the reservation checks (text row, text appended to its message); true
    // goes on. Unset: yes.
    std::function<bool(const QString& row, const QString& extra)> ask;

    accounting_outcome book(const accounting_entry& e);

    // --- the rules, for the form and its tests -------------------------------------------
    // The sign of an account's line: the first side (account 1, split accounts) and the
    // second side (account 2), by direction and by the account's kind.
    static int first_side_sign(QChar direction, bool payment_account);
    static int second_side_sign(QChar direction, bool payment_account) { return -first_side_sign(direction, payment_account); }
    // Tax contained in a gross amount at `rate` percent, to the cent.
    static xbase::decimal contained_tax(const xbase::decimal& gross, const xbase::decimal& rate);
    // The booking text before its first "|".
    static QString cut_text(const QString& jbtext);
    // Bank data as an order keeps it: trimmed, every blank removed.
    static QString compact(const QString& bank_field);
    // The row totals of the split page, at the rates valid on the booking's rate date.
    accounting_split::result split_totals(const accounting_entry& e, int reference = 0);
    // The VAT rate (percent) of a code on the booking's rate date (the benefit date, else today).
    xbase::decimal rate(const accounting_entry& e, const QString& vat);

private:
    struct found;
    struct settling;
    class posting;
    bool run_checks(const accounting_entry& e, found& f, accounting_outcome& out);
    bool questions(const accounting_entry& e, const found& f, accounting_outcome& out);
    bool take_heads(const accounting_entry& e, const found& f, common::record_locks& locks, std::vector<settling>& settle,
                    accounting_outcome& out);
    accounting_outcome post(const accounting_entry& e, const found& f, accounting_outcome out);
    // The project's letter for the booked reservation, queued and saved by itself.
    void queue_letter(const found& f, const accounting_outcome& out);
    db::cursor& table(const char* name, const char* order);

    db::session& s_;
    nelv& n_;
    money::desk_booking& booking_;
    std::unique_ptr<f_hq> rates_;
};

}  // namespace engines::accounting
