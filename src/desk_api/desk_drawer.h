// desk_drawer: the cash drawer of a desk as the form libraries open it. The shell sets the
// opener at its start (shell::cash_drawer::open_for_desk: the printer and the drawer
// command of the desk's "posd" entry); without one no drawer opens.
#pragma once

#include <functional>

#include <QString>

class nelv;

namespace desk_api {

class desk_drawer {
public:
    using opener = std::function<bool(nelv& n, const QString& desk)>;
    // The opener before.
    static opener set(opener o);
    // True when the drawer of `desk` was sent its command.
    static bool open(nelv& n, const QString& desk);
};

}  // namespace desk_api
