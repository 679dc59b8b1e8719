// The card log s_cc: one row per card payment, authorisation, token or reversal made at a
// card terminal, and one per web payment the booking import brings with a payment
// provider's reference. A row ties the terminal's transaction to the journal head it paid
// (journal, journal number, posting number, desk, receipt number, shift); the voids find the
// transaction of a head through it.
//
// A terminal's approval is logged at once, outside any form's save, before the booking that
// it pays: the row names the bill it was asked for (ident + jnumber of the open head) and
// carries the posting number 999999999999 (pending). The booking then settles the bill's
// pending rows with the head's numbers inside its own write transaction, so a booking that
// fails, is refused or is killed leaves the rows pending, and the bill's next issue finds
// what the terminal has already approved for it (pending_amount) and charges only the rest.
//
// Card details are sealed (sealed_text) before they reach the row: ccdetail1 holds card
// number, expiry, account and bank code, each followed by ";", under the card-detail pass
// phrase; ccdetail2 the terminal's detail text under the transaction-detail pass phrase.
// Each is tied to its row (house, driver, terminal, transaction, date and time of the
// answer, the field's name), so a detail changed or moved to another row does not open.
// The memo fields hold the sealed bytes in Base64. A web payment has no card data
// (ccdetail1 empty) and its detail is the provider's reference.
//
// The two pass phrases are the installation's, in the file hqcardkey.txt of the
// installation folder: line 1 the card-detail phrase, line 2 the transaction-detail phrase.
// Only its owner may read it; it is made with random phrases the first time a row is
// written. Workstations on separate machines of one server store share the same file.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class nelv;

namespace devices {
class card_host;
class card_terminal;
}

namespace framework {

struct card_keys {
    QString card;          // card details
    QString transaction;   // transaction detail

    static QString file_name() { return QStringLiteral("hqcardkey.txt"); }
    // The phrases of the installation in `root`; nothing, with `problem` saying why, when
    // the file is missing (and `make` is false), open to others or not two phrases.
    static std::optional<card_keys> read(const QString& root, bool make, QString& problem);
};

// One operation at a card terminal, as every caller runs it: the request is filled, the
// operation called; a payment, reversal or end of day that finds the terminal signed off
// signs it on (vxsign) and, when that worked, waits a second and tries once more; then the
// answer is judged in one order into one message.
enum class card_operation { eod, signbox, sign, auth, reversal, password };

struct card_request {
    card_operation operation = card_operation::auth;
    QString currency;
    long long cents = 0;                // the amount; its sign gives the request's sign
    bool reversal_sign = false;         // a positive reversal: "+" instead of " "
    QString password, port;             // of the desk's terminal (see card_desk)
    QString inst, reg, authid, transrh; // authorisation, reversal
    QString newpassword;                // password change
    QString message, caption;           // the prompt shown while the terminal works
    // The pause before the second try after a sign-on (one second).
    std::function<void(int ms)> pause;
    // The error window (with the bell) that a failure's text goes to; none: the caller
    // shows the outcome itself.
    std::function<void(const QString& text)> report;
};

// The prompt shown while the terminal works: text row `row` of the form's section of the
// text table (message and caption stay empty without one).
void card_prompt(nelv& n, const QString& row, card_request& r);
// The pause of a desk that waits for its terminal: the thread sleeps.
void card_pause(int ms);

struct card_outcome {
    bool ok = false;
    bool skipped = false;   // no driver: the terminal step is left out and the action goes on
    bool stops = false;     // the action stops (every failure but an unsupported currency at an end of day or sign-on)
    int result = 0;         // the operation's return
    QString message;        // why not, as the user reads it
};

// Runs `request` on `terminal`; a null terminal (no driver) is skipped.
card_outcome card_call(devices::card_terminal* terminal, devices::card_host& host, const card_request& request);

// A desk's terminal from its entry of code list "posd" (engines::common::posd_control): the port
// digit and the stored password. The stored password may be only "*" marks: the password
// then lies in the installation's device file under "card.<desk>" (device_secrets).
struct card_desk {
    QString port;       // "0000" + the digit
    QString password;
    bool present = false;
    static card_desk of(const QString& port_digit, const QString& stored_password, const QString& desk, const QString& root);
};

// The desk editor's password change: vxpw from `old_password` to `new_password` on the
// desk's terminal; on success the new password is stored in the device file. False with
// the message of the failure (already reported through request.report).
card_outcome card_change_password(devices::card_terminal* terminal, devices::card_host& host, const card_desk& desk,
                                  const QString& desk_code, const QString& root, const QString& new_password,
                                  card_request request = {});

// The posting number of a row whose head has none yet.
inline constexpr long long card_pending_posting = 999999999999LL;

// What the caller knows of the row beyond the terminal's answer.
struct card_log_entry {
    QString org, firm;
    QString journal;          // journal code (2)
    xbase::decimal journalno, journalpno = card_pending_posting, jinvno;
    QString jposno, jdayno;   // desk; the desk's counter text (its first ten characters kept)
    QString ident;            // the bill the terminal was asked for: its head's ident ...
    int jnumber = 0;          // ... and number
    QString ccvcx;            // " " first driver, "2" second driver, "A" authorisation
    xbase::decimal amount;
    QString currency;
    QString user;
};

// A web payment of the booking import with the payment provider's reference.
struct card_web_payment {
    QString org, firm;
    QString journal;
    xbase::decimal journalno, journalpno, jinvno;   // of the payment head
    QString jposno, jdayno;
    QString ident;
    int jnumber = 0;
    QString provider;        // the payment provider's id
    QString reservation;     // the reservation number; its last 8 characters name the "terminal"
    QString merchant_id, transaction_id;
    xbase::decimal amount;
    QString currency;
    QString user;
};

// The numbers of the booked head that settle a bill's pending rows.
struct card_booked_head {
    QString journal;
    xbase::decimal journalno, journalpno, jinvno;
    QString jposno, jdayno;
};

// One row as the log form and the voids read it, its details opened.
struct card_record {
    long long recno = 0;
    QString org, firm, journal, jposno, jdayno, ident;
    xbase::decimal journalno, journalpno, jinvno;
    int jnumber = 0;
    QString ccinst, ccvcx, currency, cctransr, cctransrh, ccterm, ccaid, cctime, ccdate, user;
    QString account_j, artd1;   // the account and text the approval named for the payment
    xbase::decimal amount;
    xbase::datetime wdate;
    // The terminal's date-time: year of wdate, month and day of ccdate, time of cctime;
    // empty when these make no date-time.
    xbase::datetime terminal_time;
    bool opened = false;   // the details opened under the installation's phrases
    QString cardno, expire, account, bankcode;
    QString detail;        // the detail text as shown (shown_detail)

    bool pending() const { return journalpno == xbase::decimal(card_pending_posting); }
    bool web() const { return cctransr.trimmed() == QLatin1String("Web"); }
};

class card_log {
public:
    // Appends and stores the row at once through a cursor of its own in `s`; false with
    // `problem` when the keys cannot be had or the row cannot be stored. The terminal's
    // time and date are kept as hhmmss and MMDD.
    static bool append(db::session& s, const card_log_entry& entry, const devices::card_terminal& answer, QString& problem);
    // The row of a web payment (ccvcx "2", cctransr "Web", no card data).
    static bool append_web(db::session& s, const card_web_payment& payment, QString& problem);

    // --- pending rows ------------------------------------------------------------------
    // The bill's rows whose head is not booked yet, in the order written.
    static std::vector<card_record> pending(db::session& s, const QString& org, const QString& firm, const QString& ident, int jnumber);
    // What the terminals have approved for the bill and no booking has taken yet, of the
    // driver and kind `ccvcx` (" ", "2", "A").
    static xbase::decimal pending_amount(db::session& s, const QString& org, const QString& firm, const QString& ident, int jnumber,
                                         const QString& ccvcx);
    // Inside the booking's write transaction: the bill's pending rows take the head's
    // numbers. The rows are saved with the transaction (a db::error rolls it back); the
    // number of rows settled.
    static int settle(db::session& s, const QString& org, const QString& firm, const QString& ident, int jnumber,
                      const card_booked_head& head);

    // --- reading ----------------------------------------------------------------------
    // The current row of an s_cc cursor with its details opened under `keys` (none: the
    // details stay empty and `opened` false).
    static card_record read(const db::cursor& row, const std::optional<card_keys>& keys);
    // The rows that paid a head (journal code, journal number, posting number), for the voids.
    static std::vector<card_record> of_head(db::session& s, const QString& journal, const xbase::decimal& journalno,
                                            const xbase::decimal& journalpno, const std::optional<card_keys>& keys);

    // The terminal's date-time of a row written at `wdate`.
    static xbase::datetime terminal_time(const xbase::datetime& wdate, const QString& ccdate, const QString& cctime);
    // An opened detail text as the log shows it: character 238 back to 0; a receipt (CR LF
    // "<receipt>") without its leading line break; a web payment's "OK" reference as it
    // stands; anything else as upper-case hexadecimal pairs.
    static QString shown_detail(QByteArray opened);

    struct details {
        QByteArray cardno, expire, account, bankcode;   // of ccdetail1
        QByteArray detail;                              // ccdetail2, character 0 as 238
        ~details();
    };
    // The opened details of the current row of an s_cc cursor; nothing when a detail does
    // not open (changed, moved, other phrases) or the keys are missing. A row without card
    // data (a web payment) opens with empty card parts.
    static std::optional<details> open(const db::cursor& row, const card_keys& keys);
    // The context a detail field of the row is tied to.
    static QByteArray context(const db::cursor& row, const QString& field);
};

}  // namespace framework
