/*
 * Holds one opener for the process; installing another hands back the one before, which lets a
 * caller restore it later.
 */
#include "desk_api/desk_drawer.h"

#include <utility>

namespace desk_api {

namespace {

desk_drawer::opener& installed()
{
    static desk_drawer::opener o;
    return o;
}

}  // namespace

desk_drawer::opener desk_drawer::install(opener open) { return std::exchange(installed(), std::move(open)); }

bool desk_drawer::open(nelv& n, const QString& desk) { return installed() ? installed()(n, desk) : false; }

}  // namespace desk_api
