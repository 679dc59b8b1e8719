// room_picker: the picker of preferred rooms and room types (m_addroom) as the template
// editor opens it. The room assignment's library makes it; the allotments' template form
// opens it through here on a double-click into one of its list boxes. Unset (a program
// without the room assignment's forms), open does nothing.
#pragma once

#include <array>
#include <functional>

#include <QString>

#include "framework/forms/forms_fwd.h"

class QPlainTextEdit;

namespace desk_api {

class room_picker {
public:
    // `boxes`: the host's seven boxes of one kind (the whole path's, then groups 1..6);
    // `objectname`: the lower-case name of the box double-clicked.
    using boxes = std::array<QPlainTextEdit*, 7>;
    using opener = std::function<void(nelvform& host, const boxes& b, const QString& org, const QString& firm, const QString& objectname)>;
    static void set(opener o);
    static bool known();
    // False when no picker is known.
    static bool open(nelvform& host, const boxes& b, const QString& org, const QString& firm, const QString& objectname);
};

}  // namespace desk_api
