// journal_closing: the closing of a house's current journal number. In one transaction, under
// the lock of the journal row "journalno": the number is compared again with the one the
// caller saw (so two workstations closing at once, or one closing twice, raise it once), the
// counter is raised, the closed number gets its period name (code list "journal", when the
// general setting "oldmonth" is "Y"), and the balances of the balance accounts are carried
// into the new number by one balance-forward head "36" on the safe desk of the workstation's
// desk, balanced to zero on account "99999". Without balance accounts no head is booked.
//
// The forward is a desk event booked through engines::money::desk_booking (receipt, posting number,
// a closed safe desk re-opened by the shift advance on the calendar date, whatever
// "aopenpos" says, without start-of-shift head; once that forward is stored, the pause marker
// the desk's end of shift left goes); the raise and the period name are part of its write. A workstation without a desk, or a desk without safe, closes nothing
// ("msgbox44"), so the number stays current until the desk definitions allow its forward.
#pragma once

#include <QDate>
#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

struct closing_outcome {
    // Refused or failed: "msgbox17" (not the current number), "msgbox18" (no line),
    // "msgbox19" (the journal row missing or held, or the store's error with it), "msgbox44"
    // (no forward possible); the booking's own text as the row's value where it gave one.
    framework::outcome failure;
    long long closed = 0, current = 0;  // the closed number and the new current one
    QString period;                     // the period name written (control 1-6), empty when none
    bool forwarded = false;             // a "36" head was booked
    QString safe_desk;
    long long receipt = 0, posting = 0;
    bool reopened = false;  // the safe desk was closed and was re-opened by the forward
    explicit operator bool() const { return failure.ok(); }
};

class journal_closing {
public:
    journal_closing(db::session& s, nelv& n, const framework::globals& state);

    // Closes `journalno` of `journal` when it is still the current number and has a line;
    // `caption` goes into the head's jaddress2 and the lines' jbtext.
    closing_outcome close(const QString& journal, long long journalno, const QString& caption);

    // Why `journalno` cannot be closed now ("msgbox17" not the current number, "msgbox18" no
    // line, "msgbox19" no journal row), done when it can; the closing asks again under the lock.
    framework::outcome refusal(const QString& journal, long long journalno);

    // The period name of a closed number (month, year, running number: "MMYYRR") from the
    // previous number's name (empty when it has none) and the closing day.
    static QString period_name(const QString& previous, const QDate& today);
    // The code of a number's period name: journal code + number right-aligned in 8.
    static QString period_code(const QString& journal, long long journalno);

private:
    // Puts the period name of `journalno` into c_code's buffer (not saved); the name, or empty
    // when the number has one already.
    QString name_period(const QString& journal, long long journalno, const QDate& today);

    db::session& s_;
    nelv& n_;
    const framework::globals& state_;
};

}  // namespace engines::money
