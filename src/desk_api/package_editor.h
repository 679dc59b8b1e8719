// package_editor: the opening a form makes as the editor of a parameter package (its name
// says so). The folder that g_custom names is taken and cleared while the form loads, so that
// later forms work on live data; the package's rows carry a blank house, which no
// installation keeps: its row lies in memory only, so the form stands on it like on any
// house. On live data the form opens the houses (s_firm) as usual.
#pragma once

#include <memory>

#include <QString>

class nelvform;
namespace db {
class installation;
}

namespace desk_api {

// The package's store for a form in package mode (nullptr with the reason in `refused` when
// it cannot open; nullptr too for a form on live data), with the form's house table open.
std::shared_ptr<db::installation> open_package_house(nelvform& form, bool package_mode, QString& refused);

}  // namespace desk_api
