// cash_drawer_hook: the cash drawer of a desk as the form libraries open it. The shell
// installs the opener (its printer job through the desk's "posd" entry) at start; tests
// install their own. Without one no drawer opens.
#pragma once

#include <functional>

#include <QString>

class nelv;

namespace desk_api {

class cash_drawer_hook {
public:
    using opener = std::function<bool(nelv& config, const QString& desk)>;
    static void set(opener open);
    // True when a drawer was opened.
    static bool open(nelv& config, const QString& desk);

private:
    static opener& current();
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
