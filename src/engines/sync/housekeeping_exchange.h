// housekeeping_exchange: the mobile housekeeping service of the own booking server,
// internet_one_upload_hk. At the end of a block the house's rooms go to the service with the
// housekeeping board's figures of the calendar day (not the hotel day), and the answer brings
// back what the staff marked on their devices: rooms cleaned and checked, problem reports and
// their withdrawal or solution. The marks become room-status entries (s_rstatus) of the day
// under the user "*WEBHK", the entries the board writes and shows.
//
// The figures are the board engine's (engines::desklists::housekeeping_board), read only when the day
// view's pages hold the board (a page of a_dayview whose class is a_calendar17). The
// answer's entries are changed in a buffer and stored at once, forced, after the whole
// answer was read (web_service_answer.h).
#pragma once

#include <QString>

#include "engines/sync/sync_fwd.h"
#include "platform/xbase/date.h"

namespace engines::sync {

// The answer's count after a successful save; 0 when the day view has no housekeeping page
// (nothing sent) or the answer counts none; -1 after a failure.
int internet_one_upload_hk(run_context& run);

// Backslashes doubled, then a backslash before every "," and ";"; str_unescape undoes it.
QString str_escape(QString text);
QString str_unescape(QString text);

// The arrivals and departures texts of a room as the service reads them.
QString hk_arrivals_text(int arrivals, int checked_in);
QString hk_departures_text(int departs, int checked_out);

// The room records of the house's board for `today`, joined by ";" (the field "rooms").
QString hk_room_list(run_context& run, const xbase::date& today);

}  // namespace engines::sync
