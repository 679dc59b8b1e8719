#include "desk_api/package_editor.h"

#include "engines/common/param_package.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace desk_api {

std::shared_ptr<db::installation> open_package_house(nelvform& form, bool package_mode, QString& refused)
{
    std::shared_ptr<db::installation> package;
    if (package_mode) {
        auto& custom = framework::g().run.g_custom;
        const QString folder = custom.trimmed();
        custom.clear();
        package = engines::param_package::editor_store(form.installation(), folder, refused);
    }
    if (!package) {
        form.open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
        return package;
    }
    db::cursor& house = form.session().create_work(QStringLiteral("s_firm"), QStringLiteral("s_firm"));
    house.set_order(QStringLiteral("lkey"));
    house.append();
    house.replace(QStringLiteral("org"), xbase::value(QStringLiteral("   ")));
    house.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("   ")));
    return package;
}

}  // namespace desk_api
