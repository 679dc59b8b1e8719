// reser_nights: the candidate cursor s_reser_nights of the automatic allocation and the
// optimiser. One copy of every reservation head of a house that has a day row in a period,
// is of a reservation type beginning with "2", counts in occupancy and is a booking (not an
// allotment); the automatic allocation also leaves out heads allocated in full.
//
// The rows are a list apart so that the reservation table needs no index by persons or
// nights; each row holds the head's ident alone (its readers seek the head by it), and the
// cursor has no tag.
// They are written in the chosen order (the layer's tags ascend only), so that the cursor
// read in record-number order is that order:
//   "nights"  nights, then persons, both descending;
//   "total"   persons x nights, descending;
//   any other rule text: its value as an expression over the head's fields, descending.
// Equal keys keep the heads' key order (org, firm, ident).
#pragma once

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::common {
class reservation_context;
}

namespace engines::reservation {

class reser_nights {
public:
    static const QString alias;  // "s_reser_nights"

    struct request {
        framework::house_key house;
        xbase::date first, last;     // day rows dated first..last, both included
        bool unallocated_only = false;  // leave out heads whose st_hqbed and st_hqrtype are "2"
        QString rule;                // "nights", "total", an expression or empty (= "nights")
    };
    struct result {
        long long count = 0;
        QString order;               // the order taken: "nights", "total" or "rule"
        QString rule_error;          // the rule's failure when it fell back to "nights"
    };

    // Builds the cursor in `s` from the session's s_reser cursor (its pending values count),
    // refilling an earlier cursor of the alias. A rule expression is evaluated over a copy
    // of each head's values: it can change nothing; when it fails on any head the order is
    // "nights" and the failure is in rule_error (and, when `log_to` is given, the error log
    // of that engine context: its installation, program and unattended mode).
    static result build(db::session& s, const request& r, const common::reservation_context* log_to = nullptr);
    static void drop(db::session& s);
};

}  // namespace engines::reservation
