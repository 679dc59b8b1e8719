/*
 * Forwards a dialog request to one program-wide opener, held in a function-local static that
 * exists from its first use; a later set replaces the earlier opener.
 */
#include "desk_api/room_filter_dialog.h"

namespace desk_api {

namespace {

room_filter_dialog::opener& the_opener()
{
    static room_filter_dialog::opener o;
    return o;
}

}  // namespace

void room_filter_dialog::set(opener o) { the_opener() = std::move(o); }

bool room_filter_dialog::open(nelvform& host, const engines::availability::room_filter& current, apply_fn apply)
{
    if (!the_opener())
        return false;
    the_opener()(host, current, std::move(apply));
    return true;
}

}  // namespace desk_api
