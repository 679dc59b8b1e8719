// answer_readers: the readers an own booking server answer goes to whole for the booking
// kinds "2" (web check-in participants, create_participants) and "3" (mobile door keys,
// create_roomkeys). They store their records themselves and return how many entries they
// took, or below 0 after a reported error. Until the web services install theirs, each reads
// nothing and returns 0.
#pragma once

#include <functional>

#include <QString>

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

class answer_readers {
public:
    using reader = std::function<int(run_context&, const QString& answer)>;
    static reader& participants();
    static reader& roomkeys();
};

}  // namespace engines::sync
