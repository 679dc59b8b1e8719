// package_file: the one database file of a package folder, shared by the customisation
// packages (custom_package) and the parameter packages (param_package): its name and its
// schema, the package's tables with the layouts of the live installation, in one database.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::common::package_file {

const QString& name();  // "hqpar.db"
// `tables` (each once) as `live` declares them, in one database; a table the live
// installation does not declare is left out.
std::shared_ptr<db::schema> schema(const db::schema& live, const QStringList& tables);

}  // namespace engines::common::package_file
