// desk_count: what every count of a cash desk shares, whatever it counts (money by
// denomination "20", stock goods by article "21"): the sheet's total in the house currency,
// the newest booked count of the desk read back, and the booking of a count as a head with
// one line of type "C" per counted row that has an amount (a count without any gets the one
// empty line of type "C"), through the one desk booking step.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

#include "engines/money/desk_booking.h"
#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

// One counted row as it is booked and read back.
struct counted_line {
    QString article;  // as stored (8 characters)
    QString artd1;
    QString currency;
    xbase::decimal jquantity, pricea, amount;
};

class desk_count : desk_booker {
public:
    // The sum of `amounts` per currency, each currency's sum converted into the house
    // currency through the configuration's exchange (a currency without a rate unchanged),
    // the converted sums added. `diff`: some amount is not 0, so rows of +5 and -5 that sum
    // to 0 still differ.
    struct currency_amount {
        QString currency;
        xbase::decimal amount;
    };
    struct total {
        xbase::decimal amount;
        bool diff = false;
    };
    static total sum(nelv& n, const framework::globals& state, const std::vector<currency_amount>& amounts);

    // The heads a read-back looks at, newest first.
    static constexpr int read_back_depth = 1000;
    // The lines of the newest head with `transact` among the newest `read_back_depth` heads
    // of journal code `journal` and `desk` (so after a change of journal period nothing is
    // found); empty when there is none.
    static std::vector<counted_line> last_count(db::session& s, const QString& desk, const QString& journal,
                                                QStringView transact);

    // The session must have s_jhead, s_journal and s_firm (on the house) open.
    using desk_booker::desk_booker;

    struct request {
        QString desk;
        QString transact;      // "20" money count, "21" goods count
        QString process_data;  // German signature device: the count's text before its total
        xbase::decimal total;  // the sheet's total in the house currency
        std::vector<counted_line> lines;  // rows whose amount is 0 are not booked
        // A closed desk is counted as it is by default (the shift form counts while it opens
        // one); the stand-alone count re-opens or refuses it.
        desk_event::closed_desk on_closed = desk_event::closed_desk::as_is;
    };
    // Books the count on the desk's current shift. The head stays current in s_jhead.
    desk_outcome book(const request& r);
};

}  // namespace engines::money
