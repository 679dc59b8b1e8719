// card_terminal: a payment-card terminal as its driver shows it to the program. The caller
// fills the request (currency, amount in cents as 8 digits, sign, the terminal's password
// and port, and what the operation needs), calls one operation and reads the answer from
// the out_ members: vxauth pays or authorises, vxvoid reverses, vxeod ends the terminal's
// day, vxsignbox signs it on at a shift's opening, vxsign signs it on again when it asks
// for it, vxpw changes its password. A call blocks until the terminal has answered, which
// includes the time the card holder needs at the terminal.
//
// A driver sees its caller only through card_host: a place to show what the terminal asks
// and whether anyone is there to read it; never the calling form.
//
// Card details (number, expiry, account, bank code, the terminal's detail text) are bytes
// and stay bytes: whoever stores them seals them first (framework::card_log), nobody shows
// or logs them, and clear_details() wipes them once they are stored.
//
// Drivers are installed by name ("card2": the second driver, the one the reservation's
// pre-authorisation uses); a program without a driver of that name has no such terminal.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

namespace devices {

class card_host {
public:
    virtual ~card_host() = default;
    // What the terminal asks of the user or tells about its progress.
    virtual void status(const QString& text) = 0;
    // True when nobody watches (the unattended program, a hidden form).
    virtual bool unattended() const = 0;
};

class card_terminal {
public:
    // Results of the operations.
    static constexpr int call_made = 0;
    static constexpr int currency_not_supported = 5;
    static constexpr int call_failed = 1;              // the driver could not make the call
    // out_return asking for a sign-on, and the same as an error text.
    static constexpr int asks_sign_on = 90;
    static QString sign_on_error() { return QStringLiteral("173"); }

    virtual ~card_terminal();

    // --- request ----------------------------------------------------------------------
    QString currency;
    QString amount = QStringLiteral("00000000");   // cents, 8 digits with leading zeros
    QString sign = QStringLiteral(" ");            // " " positive, "-" negative, "+" positive reversal
    QString password;                              // the terminal's password (6 characters)
    QString port;                                  // "0000" + the desk's port digit
    QString inst;                                  // empty; "*AUTH" authorisation; reversal: the stored ccinst
    QString reg, authid;                           // authorisation: reservation, authorisation number
    QString transrh;                               // reversal: the stored cctransrh
    QString newpassword;                           // vxpw
    // The amount in cents of a positive or negative sum, as the request takes it.
    void set_amount(long long cents);

    // --- calls ------------------------------------------------------------------------
    // `message` and `caption` are the prompt shown while the terminal works.
    // Pay or authorise.
    int vxauth(const QString& message, const QString& caption, card_host& host)
    {
        return perform(QStringLiteral("vxauth"), message, caption, host);
    }
    // Reverse the transaction named by inst and transrh.
    int vxvoid(const QString& message, const QString& caption, card_host& host)
    {
        return perform(QStringLiteral("vxvoid"), message, caption, host);
    }
    // End of the terminal's day.
    int vxeod(const QString& message, const QString& caption, card_host& host)
    {
        return perform(QStringLiteral("vxeod"), message, caption, host);
    }
    // Sign on at a shift's opening, with a prompt.
    int vxsignbox(const QString& message, const QString& caption, card_host& host)
    {
        return perform(QStringLiteral("vxsignbox"), message, caption, host);
    }
    // Sign on.
    int vxsign(card_host& host) { return perform(QStringLiteral("vxsign"), {}, {}, host); }
    // Change the password from `password` to `newpassword`.
    int vxpw(card_host& host) { return perform(QStringLiteral("vxpw"), {}, {}, host); }

    // --- answer -----------------------------------------------------------------------
    int out_return = 0;       // communication status, 0 = no error
    QString out_error;        // error text when out_fl is not 0
    int out_fl = 0;           // 0 = no error
    QString out_inst, out_transr, out_transrh, out_term, out_aid, out_time, out_date;
    QByteArray out_cardno, out_expire, out_account, out_bankcode, out_detail;
    // A payment that books on another account than its article's: the account and its text.
    QString out_account_c, out_artd1;
    // Empties the answer before a call.
    void clear_answer();
    // Overwrites the card details with zeros and empties them.
    void clear_details();

protected:
    // What a driver does: one operation, by its name ("vxauth", "vxvoid", "vxeod",
    // "vxsignbox", "vxsign", "vxpw"), with the request and the prompt (empty for vxsign
    // and vxpw).
    virtual int perform(const QString& operation, const QString& message, const QString& caption, card_host& host) = 0;
};

using card_factory = std::function<std::unique_ptr<card_terminal>()>;

// The program's drivers by name: install (an empty factory removes it), ask whether one is
// there, make one for a single use.
void install_card_driver(const QString& name, card_factory make);
bool card_driver_present(const QString& name);
std::unique_ptr<card_terminal> make_card_driver(const QString& name);

}  // namespace devices
