// desk_drawer: the cash drawer of a desk as the form libraries open it. The shell sets the
// opener at its start (shell::cash_drawer::open_for_desk: the printer and the drawer
// command of the desk's "posd" entry); without one no drawer opens.
#pragma once

#include <functional>

#include <QString>

#include "framework/framework_fwd.h"

namespace desk_api {

class desk_drawer {
public:
    using opener = std::function<bool(nelv& n, const QString& desk)>;
    // The opener before.
    static opener set(opener o);
    // True when the drawer of `desk` was sent its command.
    static bool open(nelv& n, const QString& desk);
};

// A form that opens its desk's drawer as a desk event of its own (the stand-alone count:
// the drawer-opened head "40" and the drawer), run on a hidden instance by the cash button
// "*drawer".
class drawer_operation {
public:
    virtual ~drawer_operation() = default;
    virtual bool open_drawer() = 0;
};

}  // namespace desk_api
