// payment_orders: the one writer of supplier payment orders (s_dta). An order says that an
// amount is to be transferred to a supplier's bank account on a payment date; it is open
// while its payment reference `jrefno` is blank and paid once it carries one.
//
// Every writer goes through here: the accounting booking appends the order of an
// auto-payment booking with `write` inside the booking's transaction, and the payment-order
// form's save runs `normalise` and `refusal` on the row it saves. So whatever writes an
// order, its bank data are kept without blanks and trimmed, a new order starts open, and a
// paid order is never changed again.
#pragma once

#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::accounting {

class payment_orders {
public:
    // What an order takes of its supplier (s_suppli).
    struct supplier {
        QString name1, accountn, jbtext1, bankcode, account, iban, bic;
    };
    static supplier supplier_of(const db::cursor& suppliers);

    // What an auto-payment booking gives its order.
    struct booking {
        QString org, firm, journal, jposno, currency, jbtext, suppli;
        xbase::decimal jinvno, amount;
        xbase::date benefit;  // the booking's benefit date (today when it has none)
        long long duedays = 0;
    };

    struct order {
        QString org, firm, journal, jposno, currency, suppli, accountn, bankcode, account, iban, bic, jrefno, disable;
        QString jbtext1, jbtext2, jbtext3, jbtext4;
        xbase::date jben_date;
        xbase::decimal jinvno, amount;
    };

    // The order of a booking for `s`: nothing without a supplier or for a negative amount (an
    // amount of 0 still gives an order). Payment date = benefit date + due days; the texts:
    // the supplier's fixed payment text first and the cut booking text second, or the cut
    // booking text alone.
    static std::optional<order> of_booking(const booking& b, const supplier* s);

    // Appends `o` to `dta` as a new, open order stamped by `user` at `now` (not saved: the
    // caller's transaction saves it).
    static void write(db::cursor& dta, const order& o, const QString& user, const xbase::value& now);
    // The rules every save of the current row of `dta` keeps: bank fields trimmed and
    // without blanks, the account holder trimmed.
    static void normalise(db::cursor& dta);
    // Why the current row of `dta` may not be saved (empty: it may): a stored order that was
    // paid when it was read is never changed, and a payment reference needs the bank right.
    static QString refusal(const db::cursor& dta, bool bank_right);

    // --- small rules -------------------------------------------------------------------
    // The booking text before its first "|" (the whole text without one).
    static QString cut_text(const QString& jbtext);
    // Bank data as an order keeps them: trimmed, every blank removed.
    static QString compact(const QString& bank_field);
    // The account holder: `accountn`, or `name1` when that is blank.
    static QString holder(const supplier& s);
    // The list's first column: for an open order "X" when disabled, else empty; for a paid
    // one the reference read as a number (leading digits) and rounded.
    static QString reference_column(const QString& jrefno, const QString& disable);
    // The list's text column: jbtext2 when not blank, else jbtext1.
    static QString text_column(const QString& jbtext1, const QString& jbtext2);
    // The supplier input's change rule: a change when the new number, trimmed, is another
    // than the one remembered (also the first number typed into an empty input, so that a
    // new order takes its supplier's holder and bank data).
    static bool supplier_changed(const QString& remembered, const QString& now);
    // The order is paid (its reference not blank).
    static bool paid(const QString& jrefno) { return !jrefno.trimmed().isEmpty(); }
};

}  // namespace engines::accounting
