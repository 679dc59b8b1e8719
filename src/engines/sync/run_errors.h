// The numbers of the run's named errors and warnings: their texts are the entries of code
// list "in_error" under these numbers (data/seed/hqfix/c_code_d/sync_run.tsv). They lie
// apart from every number an error may carry instead (HTTP statuses, 101, 109, 110, the
// numbers 154-185 and 601-602 the Parts write out, the review service's 901-904).
#pragma once

#include <QString>

#include "engines/common/line_errors.h"
#include "platform/db/error.h"

namespace engines::sync::in_error {

// errors of the run (internet_error_handling)
constexpr int no_rsa = engines::common::line_errors::no_rsa;  // #1 phone-book entry
constexpr int quota_locked = 702;        // #1 org/firm/reg
constexpr int internet_locked = engines::common::line_errors::internet_locked;        // #1 connection id
constexpr int server_unreachable = engines::common::line_errors::server_unreachable;  // #1 server
constexpr int query_failed = 705;        // #1 server, #2 path
constexpr int no_bookings = 706;
constexpr int bad_answer = 707;
constexpr int invalid_access = 708;
constexpr int bad_data = 709;            // #1 the store's words (": ..."), blank where the answer's data are at fault
constexpr int bad_dialog = 710;          // #1 expected line, #2 line received
constexpr int bad_update = 711;           // #1 the store's words (": ..."), blank where they were told already
// errors of one booking (add_reser_error)
constexpr int more_than_one_board_type = 712;
constexpr int no_unique_guest_code = 713;
constexpr int more_than_one_path = 714;
constexpr int bad_person_split = 715;
constexpr int beds_and_rooms = 716;
constexpr int more_guest_than_beds = 717;
constexpr int bad_person_count = 718;
constexpr int mapping_guest_roomtype = 719;
constexpr int bad_room = 720;            // #1 the unknown rooms
constexpr int bad_credentials = 721;     // #1 connection id, #2 why (the socket protocol's login)
constexpr int unsafe_field = 722;        // #1 connection id, #2 field: holds & = % + CR or LF
constexpr int no_credentials = 723;      // #1 connection id, #2 what does not open
constexpr int needs_tls = 724;           // #1 connection id, #2 server: personal data not sent without TLS
constexpr int counter_refused = 729;     // #1 counter, #2 booking number: no number drawn, the booking comes again
// the numbers a download reports besides the named ones
constexpr int no_answer = 101;            // query failed without any answer
constexpr int hostelworld_refused = 110;  // #1 the portal's message
// warnings (warnings_add)
constexpr int quota_overbooked = 751;       // #1 allotment reg, #2 sub-allotment, #3 date
constexpr int booking_outside_range = 752;  // #1 date, #2 allotment reg
constexpr int quota_not_existent = 753;     // #1 connection id, #2 allotment reg
constexpr int inquiry_with_quota = 754;     // #1 connection id
constexpr int repeats_capped = 755;         // #1 server, #2 channel house, #3 the cap of repeats

// The store's words for the mark of bad_update: ": " and the table layer's message.
inline QString store_words(const db::error& e) { return QStringLiteral(": ") + e.message(); }
// Its mark left blank: the save already reported the store's words (update_rows).
inline QString told_already() { return QStringLiteral(""); }
// The mark of bad_data left blank: the answer's data, not the store, are at fault.
inline QString no_words() { return QStringLiteral(""); }

}  // namespace engines::sync::in_error