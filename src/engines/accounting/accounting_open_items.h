// accounting_open_items: the open items of an account that an accounting booking settles: the
// lines of the current journal on the account that still carry an open amount, in the order
// they fall due, each with its head's supplier, and the amounts the clerk marks to pay. A
// click marks what the booking's amount still leaves (an item whose payment order waits for
// its run is not marked; one paid by an executed order is marked up to the order's amount)
// and goes on to the items of the same reference, or without one of the same supplier; a
// typed amount is held within the item's open amount. The booking reads the marked rows.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "engines/accounting/accounting_booking.h"
#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::accounting {

class accounting_open_items {
public:
    struct row {
        long long line = 0;     // record number of the journal line
        xbase::date due;        // benefit date + the head's due days
        QString suppli, name1;  // the head's supplier and its name
        QString text;           // booking text, desk/receipt
        QString jrefno, journal, jposno;
        long long jinvno = 0;
        xbase::decimal value, open;  // in the house currency, negated for direction "D"
        xbase::decimal pay;          // marked to pay
    };

    accounting_open_items(db::session& s, nelv& n, const framework::globals& state);

    // The open lines of `account` in number `journalno` of `journal`, for a booking of
    // `direction`.
    void fill(const QString& journal, long long journalno, const QString& account, QChar direction);
    const std::vector<row>& rows() const { return rows_; }
    xbase::decimal marked() const;

    // A click on the amount to pay of row `i` (only while it is 0), for a booking of
    // `header` (the header amount in the house currency).
    void click(size_t i, const xbase::decimal& header);
    // An amount typed for row `i`, held within its open amount.
    void enter(size_t i, const xbase::decimal& amount);
    // A right click: the row's amount back to 0.
    void clear(size_t i);

    // The marked rows as the booking takes them.
    std::vector<accounting_entry::settle_row> settle() const;

private:
    // The last payment order of a receipt whose reference sorts before "9": its reference and
    // amount; nothing when the receipt has none.
    struct order {
        QString jrefno;
        xbase::decimal amount;
    };
    std::optional<order> last_order(const row& r) const;
    // The due days and supplier of the heads of the lines listed (house, ident, bill number).
    struct head_of_line {
        QString house, ident;
        long long jnumber = 0;
    };
    struct head_terms {
        long long duedays = 0;
        QString suppli;
    };
    std::map<QString, head_terms> heads_of(const std::vector<head_of_line>& lines) const;
    xbase::decimal orders_of_run(const row& r, const QString& jrefno) const;
    void hold(size_t i, const xbase::decimal& amount);
    void further(size_t from, const xbase::decimal& header);

    db::session& s_;
    nelv& n_;
    const framework::globals& state_;
    std::vector<row> rows_;
    xbase::decimal splitpay_;
};

}  // namespace engines::accounting
