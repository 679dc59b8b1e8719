#include "engines/guests/guest_exchange.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/table_def.h"

namespace engines::guests {

std::shared_ptr<db::installation> exchange_store(const QString& folder, const db::schema& live)
{
    auto s = std::make_shared<db::schema>();
    for (const char* t : {"s_blacklist", "s_guest", "s_guest_st"})
        if (const db::table_def* def = live.find(QString::fromLatin1(t))) {
            db::table_def copy = *def;
            copy.set_database(QStringLiteral("hqfix"));  // one database: the package file
            s->add(std::move(copy));
        }
    const QString file = QDir::cleanPath(QDir(folder.trimmed()).absolutePath()) + QStringLiteral("/hqpar.db");
    auto store = db::installation::single_file(file, s);
    const QFileInfo fi(file);
    if (!fi.isFile() || fi.size() == 0)
        store->create_or_update();
    return store;
}

}  // namespace engines::guests
