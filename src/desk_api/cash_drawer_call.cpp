/*
 * Holds one replaceable opener for the process; open_drawer forwards to it and returns false while
 * it is empty.
 */
#include "desk_api/cash_drawer_call.h"

namespace desk_api {

namespace {
drawer_opener& opener()
{
    static drawer_opener o;
    return o;
}
}  // namespace

void set_drawer_opener(drawer_opener open) { opener() = std::move(open); }

bool open_drawer(nelv& n, const QString& desk) { return opener() ? opener()(n, desk) : false; }

}  // namespace desk_api
