// What the stay lists do on their rows beyond the state menu's single change (which is
// desk_api::reser_menu::set_checkin, the one way a desk changes a check-in state): the
// departures list's batch check-out.
#pragma once

#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/xbase/date.h"

namespace engines::desklists {
class stay_list;
}

namespace desklists {

// A stay the batch could not check out, and why.
struct refused_stay {
    QString ident;
    int position = 0;
    QString room;
    QString text;     // the row's match code and number
    QString reason;   // "missing", "refused" (the form said why) or "not saved"
};

struct batch_outcome {
    int checked_out = 0;
    std::vector<refused_stay> refused;
};

// What the clerk reads of the stays the batch left: the caption and, under a heading, a
// line a stay with its room, match code and number and why in words (the labels
// "msgbatchno", "msgbatchmi", "msgbatchns" and "msgbatchrf").
struct refusal_notice {
    QString caption, text;
};
refusal_notice refused_notice(nelv& n, const std::vector<refused_stay>& refused);

// Whether the state menu offers the batch check-out: on the departures list only, showing
// the computer's date for one night, after the house's check-out time.
bool batch_offered(const engines::desklists::stay_list& list, const xbase::date& first, const xbase::date& today, int now_hhmm, int nights);

// The rows the batch takes: a fully billed reservation ("X") shown checked in, checked in
// online or overdue ("1", "0", "2", "3").
bool batch_candidate(const QString& billed, const QString& checkio);

// Checks out, in the list's order, every candidate row of `list` through a hidden
// reservation form of the pool on the house `org`/`firm`, each stay in its own save. A
// stay the form refuses or cannot save is listed and the batch goes on; a form whose save
// did not complete is reverted and closed, so that no hidden form keeps a reservation
// locked. The caller refreshes the list once afterwards.
batch_outcome batch_checkout(const engines::desklists::stay_list& list, const QString& org, const QString& firm);

}  // namespace desklists
