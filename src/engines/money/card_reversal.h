// card_reversal: a void's reversal of a card-paid head at the desk's terminal, the one piece
// the journal browser's void and the billing page's void both run inside their booking.
//
//   find()     before the booking: the head's card-log rows (of_head) and a reversal kept
//              pending on it from an earlier try; the desk's terminal from its "posd" entry.
//              A card-paid head on a desk without terminal asks the check rule "jptypecc".
//   step()     the booking's last step before the commit (desk_event::last): asks the
//              terminal once for the reversal (vxvoid, amount and transaction of the paid
//              row) and logs one row with the negated amount under the storno's numbers; a
//              reversal kept from an earlier try is settled with those numbers instead.
//   keep()     after a booking that was not stored: the reversal the terminal executed is
//              logged pending on the voided head, so voiding it again finishes the storno
//              without asking the terminal a second time.
//
// Which driver reverses: the journal void uses the first (`card`); the billing page the one
// that took the payment (`card2` for a row of kind "2").
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "engines/money/desk_booking.h"
#include "framework/card_log.h"
#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace devices {
class card_host;
class card_terminal;
}  // namespace devices

namespace engines::money {

class card_reversal {
public:
    enum class driver_choice { first, of_row };

    // The voided head as the log knows it.
    struct voided_head {
        QString org, firm, ident;
        int jnumber = 0;
        QString journal;
        xbase::decimal journalno, journalpno;
        QString currency;
    };

    card_reversal(db::session& s, nelv& n, driver_choice drivers, const framework::globals& state);
    ~card_reversal();
    card_reversal(const card_reversal&) = delete;
    card_reversal& operator=(const card_reversal&) = delete;

    // Where the terminal tells its progress; unset: nobody watches.
    devices::card_host* host = nullptr;
    // The pause between a terminal's sign-on and the second try.
    std::function<void(int ms)> pause;

    // Finds what the void of `head` on `desk` has to reverse. Empty, or the text of the
    // check rule "jptypecc" that refuses a card-paid head on a desk without terminal.
    QString find(const voided_head& head, const QString& desk);
    // A card payment will be reversed at the terminal (a driver present or not).
    bool reverses() const { return card_.has_value(); }
    // The driver that will reverse ("card" or "card2").
    QString driver() const;

    // The last step of the void's booking, under the storno's numbers, journal code and bill
    // number:
    // empty, "terminal" (the terminal failed: `error` says why, nothing is stored) or
    // "msgbox15" (the log row could not be stored: `detail`).
    QString step(const desk_numbers& nb, const QString& journal, int storno_jnumber, QString& error, QString& detail);
    // After the void's booking failed: a reversal the terminal executed is logged pending on
    // the voided head. True when one was kept; false with `problem` when logging it failed,
    // false with nothing when there was none.
    bool keep(QString& problem);

private:
    framework::card_log_entry entry(const QString& journal, const xbase::decimal& journalno, const xbase::decimal& journalpno,
                                    const xbase::decimal& jinvno, const QString& jdayno, int jnumber) const;

    db::session& s_;
    nelv& n_;
    const framework::globals& state_;
    driver_choice drivers_;
    voided_head head_;
    QString desk_;
    bool kept_ = false;                        // a reversal pending from an earlier try
    std::optional<framework::card_record> card_;  // the paid row to reverse
    framework::card_desk terminal_desk_;
    std::unique_ptr<devices::card_terminal> terminal_;
    bool reversed_ = false;                    // the terminal has executed it (once per void)
};

}  // namespace engines::money
