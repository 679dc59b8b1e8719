/*
 * Keeps one replaceable opener for the whole program and passes it the host, boxes and house
 * unchanged; known lets a caller test for it without opening anything.
 */
#include "desk_api/room_picker.h"

namespace desk_api {

namespace {

room_picker::opener& the_opener()
{
    static room_picker::opener o;
    return o;
}

}  // namespace

void room_picker::set(opener o) { the_opener() = std::move(o); }

bool room_picker::known() { return static_cast<bool>(the_opener()); }

bool room_picker::open(nelvform& host, const boxes& b, const QString& org, const QString& firm, const QString& objectname)
{
    if (!the_opener())
        return false;
    the_opener()(host, b, org, firm, objectname);
    return true;
}

}  // namespace desk_api
