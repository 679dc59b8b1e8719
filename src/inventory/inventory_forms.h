// The forms of this library, made known to the main window: the availability servers are
// opened by their form names (a macro, the command window) and, when the general setting
// "srvopen" names them ("1" the free-bed server, "2" the house server), after sign-on.
#pragma once

namespace inventory {

void register_forms();

}  // namespace inventory
