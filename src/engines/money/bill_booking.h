// bill_booking: what issuing and voiding a reservation bill writes, over the cursors of the
// form's session (s_jhead on the bill, s_journal, c_number through the form's nelv). The
// billing page calls it; it shows nothing.
//
//   prepare()  before the transaction, in the buffers of an open head: lines dated on or
//              before the guest-ledger cut-off move to the day after it (their date kept in
//              jreal_date), payments become payment lines of the booking day, the package
//              lines are split again and the totals recomputed;
//   book()     inside the desk booking step (engines::money::desk_booking), which drew the receipt
//              number from the desk's counter "pos-<desk>" and the posting number from
//              "journalno" in its transaction: every line and the head stamped booked;
//   storno()   inside the same step for a void: a storno head of the next bill number with
//              every amount negated and a receipt number of its own; the voided head and
//              its lines are marked "9".
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "engines/money/desk_booking.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

class bill_booking {
public:
    bill_booking(db::session& s, nelv& n, f_hq& hq);

    // The guest-ledger cut-off: the counter row "gledger", text positions 1-8 as yyyymmdd;
    // empty when the row or its text is empty.
    xbase::date cutoff() const;

    // The head's lines as booking needs them (see above); `day` is the booking day.
    void prepare(const xbase::date& day);

    // Stamps the current head and its lines booked under the numbers the desk booking drew.
    // Payments are dated `payday` (a desk that dates by shift), else `day`; never on or
    // before the cut-off.
    void book(const engines::money::desk_numbers& r, const QString& transact, const xbase::date& day,
              const xbase::date& payday = {});

    // The storno of the current (booked) head under the bill number `jnumber` (inside the
    // booking); the storno head is current afterwards.
    void storno(const engines::money::desk_numbers& r, int jnumber, const xbase::date& day);

    // Inside the same step, after book(): the current head's payment lines of the payment
    // types `types` book on `account` with the text `text`, each where it is not empty (the
    // account and text a card terminal's approval names).
    void book_payments_on(const QStringList& types, const QString& account, const QString& text);

    // Re-keys the current head and its lines to `ident` (a cash sale leaving its holder for
    // the desk's posting), keeping the bill number; the head's new key (org + firm + ident +
    // bill number in 4).
    QString rekey(const QString& ident);

    // Lines of the current head in key order, by record number.
    std::vector<long long> lines() const;

private:
    QString head_key() const;
    // The user the rows are written under: the one of the engine's context.
    const QString& user() const;
    // A head or line stamped with the receipt, desk, shift, posting and state.
    void stamp_receipt(db::cursor& c, const engines::money::desk_numbers& r, const xbase::date& day, const QString& state);

    db::session& s_;
    nelv& n_;
    f_hq& hq_;
};

}  // namespace engines::money
