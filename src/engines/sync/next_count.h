// next_count: the next booking number a connection asks its channel for (s_internet.in_count).
// A stored booking writes its running number + 1, but an answer out of order (an older
// booking fetched again, a channel that numbers backwards) never takes the number back: the
// larger of the stored number and the new one is kept.
#pragma once

#include "platform/xbase/decimal.h"

namespace engines::sync {

struct next_count {
    // What in_count becomes after booking `regnr` when `stored` is held.
    static xbase::decimal after(const xbase::decimal& stored, const xbase::decimal& regnr)
    {
        return kept(stored, regnr + xbase::decimal(1));
    }
    // The larger of the stored number and the one written.
    static xbase::decimal kept(const xbase::decimal& stored, const xbase::decimal& written)
    {
        return written < stored ? stored : written;
    }
};

}  // namespace engines::sync
