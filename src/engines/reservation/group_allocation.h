// group_allocation: the automatic allocation of a period's group reservations in a room-plan
// window's session. The candidates are the engine's s_reser_nights in its order "nights"
// (the longest stays first, among equal nights the larger group, then the heads' key order),
// built from the session's heads, so that what waits unwritten counts. Each head is locked
// (tried once, for the session's lock time); each of its paths that the engine finds
// eligible for the period is allocated anew by the engine's automatic allocation of one
// path. Nothing is saved: the changed heads stay locked and their rows pending for the
// window's decision; heads looked at and not changed are released at once.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

class f_roomres;
namespace engines::common {
class reservation_context;
}

namespace engines::reservation {

class group_allocation {
public:
    struct outcome {
        std::vector<long long> heads;  // record numbers of the heads changed, in run order
        int skipped = 0;               // heads locked by another workstation
    };

    // The run over the context's cursors (s_firm standing on the house) for the period
    // `first` to `departure` (the day rows of both days included).
    static outcome run(engines::common::reservation_context& ctx, f_roomres& rr, const framework::house_key& house,
                       const xbase::date& first, const xbase::date& departure);

    // Runs `fn` (with the path's position) on every path of head `head` that the engine
    // finds eligible for allocation from `first` to `departure`, in the paths' key order,
    // head and path current. The optimisation takes its paths apart and rebuilds them
    // through the same walk. The head is current again afterwards.
    static void each_eligible_path(db::cursor& heads, db::cursor& paths, f_roomres& rr, long long head,
                                   const xbase::date& first, const xbase::date& departure,
                                   const std::function<void(long long position)>& fn);
};

}  // namespace engines::reservation
