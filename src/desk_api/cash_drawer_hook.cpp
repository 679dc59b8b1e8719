/*
 * Holds one opener, empty until set; open tests it before the call, since calling an empty
 * std::function throws.
 */
#include "desk_api/cash_drawer_hook.h"

namespace desk_api {

cash_drawer_hook::opener& cash_drawer_hook::current()
{
    static opener o;
    return o;
}

void cash_drawer_hook::set(opener open) { current() = std::move(open); }

bool cash_drawer_hook::open(nelv& config, const QString& desk) { return current() && current()(config, desk); }

}  // namespace desk_api
