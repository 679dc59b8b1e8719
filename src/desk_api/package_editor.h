// package_editor: the opening a form makes as the editor of a parameter package (its name
// says so). The folder that g_custom names is taken and cleared while the form loads, so that
// later forms work on live data; the package's rows carry a blank house, which no
// installation keeps: its row lies in memory only, so the form stands on it like on any
// house. On live data the form opens the houses (s_firm) as usual.
#pragma once

#include <initializer_list>
#include <memory>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/db/cursor.h"
#include "platform/db/db_fwd.h"

namespace desk_api {

// The package's store for a form in package mode (nullptr with the reason in `refused` when
// it cannot open; nullptr too for a form on live data), with the form's house table open.
std::shared_ptr<db::installation> open_package_house(nelvform& form, bool package_mode, QString& refused);

// A table the editor opens: from the package's store when there is one, else live with its
// buffering; in its order, on its first row when it stood at the end.
struct package_table {
    QString alias, table, order;
    db::buffering b;
};
void open_package_tables(nelvform& form, const std::shared_ptr<db::installation>& package, std::initializer_list<package_table> tables);

// The form stands on the package's blank house (its load, in package mode).
void stand_on_package_house(nelvform& form);

}  // namespace desk_api
