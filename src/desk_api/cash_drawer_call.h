// cash_drawer_call: the cash drawer of a desk as the form libraries open it. The program
// installs the opener (the shell's drawer, which sends the desk's "posd" drawer code to its
// printer); without one nothing opens.
#pragma once

#include <functional>

#include <QString>

class nelv;

namespace desk_api {

using drawer_opener = std::function<bool(nelv& n, const QString& desk)>;

void set_drawer_opener(drawer_opener open);
// Opens the drawer of `desk`; false when no opener is installed or the desk has no drawer.
bool open_drawer(nelv& n, const QString& desk);

}  // namespace desk_api
