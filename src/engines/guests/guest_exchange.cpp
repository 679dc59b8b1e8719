/*
 * Opens a folder's package as a single-file database of three tables, laid out as the live schema
 * has them.
 */
#include "engines/guests/guest_exchange.h"

#include <QDir>
#include <QFileInfo>

#include "engines/common/package_file.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"

namespace engines::guests {

std::shared_ptr<db::installation> exchange_store(const QString& folder, const db::schema& live)
{
    namespace package_file = common::package_file;
    const QString file = QDir::cleanPath(QDir(folder.trimmed()).absolutePath()) + u'/' + package_file::name();
    auto store = db::installation::single_file(
        file, package_file::schema(live, {QStringLiteral("s_blacklist"), QStringLiteral("s_guest"), QStringLiteral("s_guest_st")}));
    const QFileInfo fi(file);
    // A file of length zero counts as missing and gets its tables too; a filled one is used as
    // found.
    if (!fi.isFile() || fi.size() == 0)
        store->create_or_update();
    return store;
}

}  // namespace engines::guests
