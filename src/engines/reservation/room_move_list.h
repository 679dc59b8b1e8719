// room_move_list: the room bookings the move tool offers for a move out of one room: the
// paths that hold the room, with their stay and reservation, whose stay has a night in the
// period, by arrival, reservation and path.
#pragma once

#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::reservation {

struct move_candidate {
    QString ident, reg, match1, checkio;
    long long position = 0;
    xbase::datetime arrival, departure;
    xbase::decimal beds, bfill;
    bool fix = false;
};

// The bookings of `room` of `house` whose stay overlaps `from` .. `to` (a stay
// without a departure from its arrival on); with `omit_fix` the fixed bookings left out.
std::vector<move_candidate> move_candidates(db::session& s, const framework::house_key& house, const QString& room,
                                            const xbase::date& from, const xbase::date& to, bool omit_fix);

}  // namespace engines::reservation
