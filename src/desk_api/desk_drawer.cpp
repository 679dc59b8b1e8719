#include "desk_api/desk_drawer.h"

#include <utility>

namespace desk_api {

namespace {

desk_drawer::opener& current()
{
    static desk_drawer::opener o;
    return o;
}

}  // namespace

desk_drawer::opener desk_drawer::set(opener o) { return std::exchange(current(), std::move(o)); }

bool desk_drawer::open(nelv& n, const QString& desk) { return current() ? current()(n, desk) : false; }

}  // namespace desk_api
