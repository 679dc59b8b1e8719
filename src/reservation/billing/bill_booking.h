// bill_booking: what issuing and voiding a reservation bill writes, over the cursors of the
// form's session (s_jhead on the bill, s_journal, c_number through the form's nelv). The
// billing page calls it; it shows nothing.
//
//   prepare()  before the transaction, in the buffers of an open head: lines dated on or
//              before the guest-ledger cut-off move to the day after it (their date kept in
//              jreal_date), payments become payment lines of the booking day, the package
//              lines are split again and the totals recomputed;
//   book()     inside the booking's transaction: the receipt number drawn from the desk's
//              counter "pos-<desk>" (so that a booking that fails gives its number back and
//              two desks never draw the same one), the posting number from "journalno",
//              and every line and the head stamped booked;
//   storno()   inside the void's transaction: a storno head of the next bill number with
//              every amount negated and a receipt number of its own; the voided head and
//              its lines are marked "9".
#pragma once

#include <vector>

#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class f_hq;
class nelv;
namespace db {
class cursor;
class session;
}

namespace reservation {

class bill_booking {
public:
    bill_booking(db::session& s, nelv& n, f_hq& hq);

    // The guest-ledger cut-off: the counter row "gledger", text positions 1-8 as yyyymmdd;
    // empty when the row or its text is empty.
    xbase::date cutoff() const;

    // The head's lines as booking needs them (see above); `day` is the booking day.
    void prepare(const xbase::date& day);

    // A receipt number drawn on `desk` inside the caller's transaction. `why` names the
    // notice when there is none ("msgbox29": the desk is closed and may not be opened here).
    struct receipt {
        long long number = 0;
        QString jdayno;   // the desk's shift
        QString why;
        explicit operator bool() const { return number > 0; }
    };
    receipt draw_receipt(const QString& desk);

    // Stamps the current head and its lines booked under `r` (inside the transaction).
    void book(const receipt& r, const QString& desk, const QString& transact, const xbase::date& day);

    // The storno of the current (booked) head under the bill number `jnumber` (inside the
    // transaction); the storno head is current afterwards.
    void storno(const receipt& r, const QString& desk, int jnumber, const xbase::date& day);

    // Lines of the current head in key order, by record number.
    std::vector<long long> lines() const;

private:
    QString head_key() const;
    // The posting number from the counter "journalno" (journal code, journal number and
    // the raised posting number); all blank when the installation keeps none.
    struct posting {
        QString journal;
        xbase::decimal journalno, journalpno;
    };
    posting draw_posting();
    // A head or line stamped with the receipt, desk, shift, posting and state.
    static void stamp_receipt(db::cursor& c, const receipt& r, const QString& desk, const posting& p, const xbase::date& day,
                              const QString& state);

    db::session& s_;
    nelv& n_;
    f_hq& hq_;
};

}  // namespace reservation
