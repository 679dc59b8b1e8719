// The socket booking protocol (channel type "hw"): a dialogue of short messages over TCP,
// each opened by a keyword and one blank, data fields separated by TAB. The service sends each
// new booking as a customer record followed by one line per booked day and allotment slot;
// the download turns them into the booking record (with one allotment change line per day)
// and hands each booking to the import.
//
// The socket is the run's member (run_context::socket); the connection's in_secure makes it
// a TLS connection whose certificate is checked. User and password go into the messages as
// they stand, so a TAB, CR or LF in them is refused before anything is sent; the password is
// opened from its sealed form only to be written to the socket and reaches no status line,
// error or warning.
#pragma once

#include <optional>

#include <QByteArray>
#include <QDate>
#include <QString>

#include "engines/sync/run_errors.h"
#include "engines/sync/sync_fwd.h"

namespace engines::sync {

// in_error numbers of the socket protocol's run errors (run_errors.h).
inline constexpr int in_error_server_unreachable = in_error::server_unreachable;  // #1 server
inline constexpr int in_error_bad_dialog = in_error::bad_dialog;  // #1 expected keyword, #2 message received
inline constexpr int in_error_bad_room = in_error::bad_room;      // #1 rejected slots (noted on the booking)
inline constexpr int in_error_bad_credentials = in_error::bad_credentials;  // #1 connection id, #2 why

// Adds the socket member when the run has none.
void init_socket(run_context& run);
// Host and port of the current connection (in_server, the number in in_path), TLS from in_secure.
void control_init_hw(run_context& run);
// Closes an open connection and connects; false after the run error was reported.
bool internet_socket_connect(run_context& run);
// Bookings imported (0 or more), or -1 after a reported run error.
int internet_one_download_hw(run_context& run);

namespace hw {

// Field n (from 1) of a data text: between the (n-1)-th and n-th TAB, trimmed; empty beyond.
QString get_field(const QString& data, int n);
// The data of `message` when it begins with `keyword` and one blank.
std::optional<QString> keyword_data(const QString& message, const QString& keyword);

}  // namespace hw

}  // namespace engines::sync
