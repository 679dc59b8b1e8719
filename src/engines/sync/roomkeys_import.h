// roomkeys_import: the door keys the web check-in service handed to guests' phones (own
// booking server, booking kind "3"), create_roomkeys. Every key of a booking becomes a door
// key card of the reservation (s_card, user "*mobile", no zone, not selected), and the path
// of the key, when still expected, is checked in. A key comes again when its answer is
// fetched again: a card of the same reservation, room, bed and issue time is updated, never
// added twice. The issue time arrives in UTC and is stored as local time.
//
// A booking of a house outside the connection's block is passed with a warning. The cards
// and the paths are stored with the connection's next booking number in one transaction
// after the whole answer; a card number the counter cannot give fails the whole answer,
// which then comes again (web_service_answer.h).
#pragma once

#include <QString>
#include <QTimeZone>

#include "engines/sync/sync_fwd.h"
#include "platform/xbase/value.h"

namespace engines::sync {

// The number of bookings in the answer (0: none, nothing changed), -1 after a failure.
int create_roomkeys(run_context& run, const QString& answer);

// An issue time "yyyy-mm-ddThh:mm:ss" in UTC as the wall time of `zone` at that moment;
// empty when it is not one.
xbase::value issued_local(const QString& utc, const QTimeZone& zone);

}  // namespace engines::sync
