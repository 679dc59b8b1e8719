#include "engines/admin/rebuild.h"

#include "data/schema_loader.h"
#include "framework/security_level.h"
#include "platform/db/database_repair.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/db/structure_update.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

bool rebuild::allowed(const QString& seclevel) { return framework::security_level::at_least(seclevel, u"30"); }

QString rebuild::run(action a, const QString& database, const std::shared_ptr<db::installation>& inst, db::session& s)
{
    try {
        switch (a) {
        case action::reindex:
            db::structure_update::reindex(s, database, true);  // packs first
            break;
        case action::repair:
            // on the server the indexes are built again from the rows, after a dated copy there
            if (db::store_settings::read(inst->root()).server)
                db::database_repair::run(s, database);
            else
                db::database_repair::run(*inst, database);
            break;
        case action::update:
            // the update of all three databases brings this one up too; unchanged, nothing happens
            db::structure_update::run(*inst, s, [&] { return data::schema_loader::prepare(*inst, data::schema_loader::data_dir(inst->root())); });
            break;
        }
    } catch (const db::error& e) {
        return e.cause();
    }
    return {};
}

}  // namespace engines::admin
