// in_errors: the numbers of the run's named errors and warnings, the codes of list in_error
// under which each installation words them (#1..#3 are filled in by the report). The numbers
// written as digits where they are raised (101, 109, 110, 154, 155, 158, 183-185, 601, 602,
// 901-904) are the channels' and the lists' own and are not repeated here.
#pragma once

namespace channels::in_error {

// run errors (internet_error_handling)
inline constexpr int no_rsa = 120;               // #1 phone-book entry
inline constexpr int quota_locked = 121;         // #1 org/firm/reg
inline constexpr int internet_locked = 122;      // #1 connection id
inline constexpr int server_unreachable = 123;   // #1 server
inline constexpr int query_failed = 124;         // #1 server, #2 path (number: the status, or 101)
inline constexpr int no_bookings = 125;
inline constexpr int bad_answer = 126;
inline constexpr int invalid_access = 127;       // number: the channel's after "<ERROR>"
inline constexpr int bad_data = 128;
inline constexpr int bad_dialog = 129;           // #1 expected, #2 received
inline constexpr int bad_update = 130;
inline constexpr int unsafe_field = 131;         // #1 connection id, #2 field: holds & = % + CR or LF
inline constexpr int no_credentials = 132;       // #1 connection id, #2 what does not open

// the numbers a download reports besides the named ones
inline constexpr int no_answer = 101;            // query failed without any answer
inline constexpr int hostelworld_refused = 110;  // #1 the portal's message

// booking errors (add_reser_error)
inline constexpr int more_than_one_board_type = 140;
inline constexpr int no_unique_guest_code = 141;
inline constexpr int more_than_one_path = 142;
inline constexpr int bad_person_split = 143;
inline constexpr int beds_and_rooms = 144;
inline constexpr int more_guest_than_beds = 145;
inline constexpr int bad_person_count = 146;
inline constexpr int mapping_guest_roomtype = 147;
inline constexpr int bad_room = 148;             // #1 the rooms not known

// warnings (warnings_add)
inline constexpr int quota_overbooked = 160;     // #1 reg, #2 sub-allotment, #3 date
inline constexpr int booking_outside_range = 161;  // #1 date, #2 reg
inline constexpr int quota_not_existent = 162;   // #1 connection id, #2 reg
inline constexpr int inquiry_with_quota = 163;   // #1 connection id

}  // namespace channels::in_error
