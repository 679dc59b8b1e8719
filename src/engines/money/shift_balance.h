// shift_balance: the cash balance of a desk's current shift and the booking of its
// difference, the figures the shift form's balance page shows and books.
//
//   opening balance  the last money count ("20") of the previous shift, newest head first
//   differences      the cash-account lines of "24"/"25" heads of this shift
//   paid in / out    the cash-account lines of the other heads coded "15" or above
//   sales            the cash-account lines of heads coded below "15"
//   computed         opening + differences + paid in - paid out + sales
//   difference       counted - computed; payall and paycash get it added
//
// Every figure is a sum over the stored lines of the shift, read afresh at each call: one
// grouped read of the store where the house's cash condition has a form in SQL
// (db::condition_sql), else line by line with the condition evaluated on each. The
// booking books "24" (right after an opening) or "25" (the end of the shift: closed mark, Z
// number, shift record) through shift_events, with the balance text on the head, the
// difference line on the surplus or shortfall account (with the VAT of the account's code)
// and the payment line on the cash account, all in the one booking step.
#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/money/desk_booking.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::money {

class cash_condition;

struct shift_figures {
    xbase::decimal cashbeg, diffst, credit, debit, sales;
    xbase::decimal payall, paycash;  // with the difference added
    xbase::decimal counted;
    xbase::decimal calc() const { return cashbeg + diffst + credit - debit + sales; }
    xbase::decimal difference() const { return counted - calc(); }
    // Surplus when the difference is zero or more, else 0; shortfall (negative) else 0.
    xbase::decimal plus() const;
    xbase::decimal minus() const;
};

class shift_balance {
public:
    // The session's own cursors are opened under aliases of their own, so the form's
    // buffered s_jhead and s_journal keep their place and their pending rows.
    shift_balance(db::session& s, nelv& n, const framework::globals& state);

    // The desk's current shift in `journal` (2 characters, blank without journal row).
    xbase::decimal opening_balance(const QString& journal, const QString& desk, const QString& jdayno);
    // The whole balance. `cash_condition` is the expression that tells a cash-payment line
    // (code "bar2" of list "germany"); empty: no line is cash.
    shift_figures figures(const QString& journal, const QString& desk, const QString& jdayno,
                          const xbase::decimal& counted, const QString& cash_condition);
    // The control text of code "bar2" of list "germany", empty without it.
    QString cash_condition();

    // An amount of the balance text: thousands grouped, two decimals, the installation's
    // separator characters, right-aligned in 15.
    static QString amount_text(const xbase::decimal& a, const QString& point, const QString& separator);
    // The balance text: `prompts` are the shown texts of cashbeg, cashdiffst, cashcredit,
    // cashdebit, cashsales, cashcalc, cashcount, cashplus, cashminus (in this order).
    static QString balance_text(const QStringList& prompts, const shift_figures& f, const QString& currency,
                                const QString& comment, const QString& point, const QString& separator);
    // The tax contained in a gross amount at `rate` percent, to the cent.
    static xbase::decimal contained_tax(const xbase::decimal& gross, const xbase::decimal& rate);

    // The Z reports of the end of a shift: the Italian printer's command and the Polish
    // service's request for desk `desk`, house `firm` and the closing's receipt number.
    static QString z_report_it();
    static QString z_report_pl(const QString& firm, const QString& desk, long long receipt);

    struct closing {
        QString desk;
        bool end_of_shift = false;  // "25" (closed mark, Z number) instead of "24"
        shift_figures figures;
        QString text;               // the balance text (balance_text)
        long long jdayno_default = 0;  // check default of field "jdayno" (bookings dated by shift)
        xbase::date cutoff;            // guest-ledger cut-off
        f_hq* rates = nullptr;         // VAT rates (getjtax); none: the line carries no VAT
    };
    // Books the difference; the head stays current in s_jhead. The difference line is left
    // in `difference_line` (its fields by name) for the shift report.
    desk_outcome book(desk_booking& booking, const closing& c);
    std::vector<std::pair<QString, xbase::value>> difference_line;

private:
    // The sums of the lines in one grouped read of the store; false (nothing added) where
    // the cash condition has no form in SQL there.
    bool sums_in_store(shift_figures& f, const QString& journal, const QString& desk, const QString& jdayno,
                       const QString& cash_account, const engines::money::cash_condition& is_cash);
    // The same sums line by line through the table layer, the condition evaluated on each.
    void walk_lines(shift_figures& f, const QString& journal, const QString& desk, const QString& jdayno,
                    const QString& cash_account, const engines::money::cash_condition& is_cash, db::cursor& lines, db::cursor& heads);

    db::session& s_;
    nelv& n_;
    const framework::globals& state_;
};

}  // namespace engines::money
