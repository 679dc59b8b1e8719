// shift_events: the heads that record what happens to a shift without being a sale: start
// of shift "30", cash drawer opened "40", opening difference "24" and closing difference
// "25" (the end of a shift, which draws the desk's next Z number). Each is booked through
// the one desk booking step (desk_booking): signed on the German signature device where
// the house asks for it, numbered, written with the shift record, committed.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "engines/money/desk_booking.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

class shift_events : desk_booker {
public:
    // The session must have s_jhead and s_journal open (table-buffered); s_firm on the
    // house when the house is read for signing, own numbering and master data.
    using desk_booker::desk_booker;

    struct request {
        QString desk;
        QString transact;                // "24", "25", "30" or "40"
        xbase::decimal difference;       // "24"/"25": counted total - computed total
        xbase::decimal payall, paycash;  // "25": the shift's payment totals
        // The head gets its single line without amounts (the opening's "30" and "40").
        bool empty_line = false;
        desk_event::closed_desk on_closed = desk_event::closed_desk::as_is;
        // What the event writes besides the head (the head current in s_jhead): its lines,
        // its texts, a change of the desk row. Runs inside the booking step; a text refuses.
        std::function<QString(const desk_numbers&)> more;
        // Further buffered tables stored with the event (the signature device's row).
        std::vector<db::cursor*> tables;
    };
    // Books one head; the head stays current in s_jhead. A German house's head is signed by
    // the booking's signer, else by the desk's signature device (fiscal_de_signer).
    desk_outcome book(const request& r);

    // German signature-device process type and data of a shift event.
    static QString process_type(const QString& transact);
    static QString process_data(const QString& transact, const xbase::decimal& difference);
    // newemptyjournal: one line without amounts on the current head of s_jhead.
    void empty_line();

private:
    void opening_data(db::cursor& eod, const desk_numbers& nb);
    // The first receipt of the shift of `nb` among its stored heads; the event's own without one.
    long long first_receipt(const desk_numbers& nb);

};

}  // namespace engines::money
