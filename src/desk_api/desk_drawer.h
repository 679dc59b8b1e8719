// desk_drawer: opening the cash drawer of a desk from a form library. The shell installs the
// opener at start (the drawer's printer and command from the desk's "posd" entry, sent as a
// raw print job); without one no drawer opens.
#pragma once

#include <functional>

#include <QString>

class nelv;

namespace desk_api {

class desk_drawer {
public:
    using opener = std::function<bool(nelv& n, const QString& desk)>;
    // Returns the opener that was installed before.
    static opener install(opener open);
    // True when the drawer of `desk` was sent its opening code.
    static bool open(nelv& n, const QString& desk);
};

}  // namespace desk_api
