// group_allocation: the automatic allocation of a period's group reservations in a room-plan
// window's session. Every group reservation of the house with a night in the period that is
// not yet fully allocated is taken, the longest stays first and, among equal nights, the one
// with more persons (then by identity, so a run is repeatable). Its head is locked (tried
// once, for the session's lock time); each expected path that lies wholly inside the period
// is allocated anew by the engine's automatic allocation of one path, unless a room booking
// of the reservation is locked against changes. Nothing is saved: the changed heads stay
// locked and their rows pending for the window's decision; heads looked at and not changed
// are released at once.
#pragma once

#include <vector>

#include <QString>

#include "platform/xbase/date.h"

class f_roomres;
namespace engines {
class reservation_context;
}

namespace plan {

class group_allocation {
public:
    struct candidate {
        QString ident;
        long long nights = 0;
        long long persons = 0;
    };
    struct outcome {
        std::vector<long long> heads;  // record numbers of the heads changed, in run order
        int skipped = 0;               // heads locked by another workstation
    };

    // The reservations a run takes, in the order it takes them.
    static std::vector<candidate> select(engines::reservation_context& ctx, const QString& org, const QString& firm,
                                         const xbase::date& first, const xbase::date& departure);
    // The run over the context's cursors (s_firm standing on the house).
    static outcome run(engines::reservation_context& ctx, f_roomres& rr, const QString& org, const QString& firm,
                       const xbase::date& first, const xbase::date& departure);
};

}  // namespace plan
