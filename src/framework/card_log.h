// The card log s_cc: one row per card-terminal payment or authorisation, written at once,
// outside any form's save, by whoever talked to the terminal (the reservation's card
// pre-authorisation, the cash desk's card payments).
//
// Card details are sealed (sealed_text) before they reach the row: ccdetail1 holds card
// number, expiry, account and bank code, each followed by ";", under the card-detail pass
// phrase; ccdetail2 the terminal's detail text under the transaction-detail pass phrase.
// Each is tied to its row (house, driver, terminal, transaction, date and time of the
// answer, the field's name), so a detail changed or moved to another row does not open.
// The memo fields hold the sealed bytes in Base64.
//
// The two pass phrases are the installation's, in the file hqcardkey.txt of the
// installation folder: line 1 the card-detail phrase, line 2 the transaction-detail phrase.
// Only its owner may read it; it is made with random phrases the first time a row is
// written. Workstations on separate machines of one server store share the same file.
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/xbase/decimal.h"

namespace db {
class cursor;
class session;
}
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

struct card_outcome {
    bool ok = false;
    bool skipped = false;   // no driver: the terminal step is left out and the action goes on
    bool stops = false;     // the action stops (every failure but an unsupported currency at an end of day or sign-on)
    int result = 0;         // the operation's return
    QString message;        // why not, as the user reads it
};

// Runs `request` on `terminal`; a null terminal (no driver) is skipped.
card_outcome card_call(devices::card_terminal* terminal, devices::card_host& host, const card_request& request);

// A desk's terminal from its entry of code list "posd": the port digit at 113, the password
// at 114-119. Positions 114-119 may hold only "*" marks: the password then lies in the
// installation's device file under "card.<desk>" (device_secrets).
struct card_desk {
    QString port;       // "0000" + the digit
    QString password;
    bool present = false;
    static card_desk of(const QString& posd_control, const QString& desk, const QString& root);
};

// The desk editor's password change: vxpw from `old_password` to `new_password` on the
// desk's terminal; on success the new password is stored in the device file. False with
// the message of the failure (already reported through request.report).
card_outcome card_change_password(devices::card_terminal* terminal, devices::card_host& host, const card_desk& desk,
                                  const QString& desk_code, const QString& root, const QString& new_password,
                                  card_request request = {});

// What the caller knows of the row beyond the terminal's answer.
struct card_log_entry {
    QString org, firm;
    QString journal;
    xbase::decimal journalno, journalpno, jinvno;
    QString jposno, jdayno;
    QString ccvcx;            // " " first driver, "2" second driver, "A" authorisation
    xbase::decimal amount;
    QString currency;
    QString user;
};

class card_log {
public:
    // Appends and stores the row at once through a cursor of its own in `s`; false with
    // `problem` when the keys cannot be had or the row cannot be stored.
    static bool append(db::session& s, const card_log_entry& entry, const devices::card_terminal& answer, QString& problem);

    struct details {
        QByteArray cardno, expire, account, bankcode;   // of ccdetail1
        QByteArray detail;                              // ccdetail2, character 0 as 238
        ~details();
    };
    // The opened details of the current row of an s_cc cursor; nothing when a detail does
    // not open (changed, moved, other phrases) or the keys are missing.
    static std::optional<details> open(const db::cursor& row, const card_keys& keys);
    // The context a detail field of the row is tied to.
    static QByteArray context(const db::cursor& row, const QString& field);
};

}  // namespace framework
