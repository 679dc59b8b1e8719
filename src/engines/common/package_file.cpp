/*
 * Names the package's database file and builds its schema from the live table definitions.
 */
#include "engines/common/package_file.h"

#include "platform/db/schema.h"
#include "platform/db/table_def.h"

namespace engines::common::package_file {

const QString& name()
{
    static const QString n = QStringLiteral("hqpar.db");
    return n;
}

std::shared_ptr<db::schema> schema(const db::schema& live, const QStringList& tables)
{
    auto s = std::make_shared<db::schema>();
    for (const QString& t : tables)
        if (!s->find(t))
            if (const db::table_def* def = live.find(t)) {
                // The live definition is const and shared, so a copy is changed: every table is
                // declared in "hqfix", whichever database the live installation keeps it in.
                db::table_def copy = *def;
                copy.set_database(QStringLiteral("hqfix"));
                s->add(std::move(copy));
            }
    return s;
}

}  // namespace engines::common::package_file
