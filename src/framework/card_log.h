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

// One authorisation at the terminal: the calls and their answer as one outcome.
struct card_request {
    QString currency;
    long long cents = 0;
    QString message, caption;   // the prompt shown while the card is read
    // The pause before the second authorisation after a sign-on (one second).
    std::function<void(int ms)> pause;
};

struct card_outcome {
    bool ok = false;
    QString message;   // why not, as the user reads it
};

// vxauth; when the terminal asks to be signed on, vxsign, a pause and vxauth once more.
card_outcome card_authorise(devices::card_terminal& terminal, devices::card_host& host, const card_request& request);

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
