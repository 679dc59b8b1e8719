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
        package = engines::common::param_package::editor_store(form.installation(), folder, refused);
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

void open_package_tables(nelvform& form, const std::shared_ptr<db::installation>& package, std::initializer_list<package_table> tables)
{
    db::session& ss = form.session();
    for (const package_table& t : tables) {
        db::cursor& c = package ? ss.open(t.table, t.alias, package) : ss.open(t.table, t.alias, t.b);
        c.set_order(t.order);
        if (c.eof())
            c.go_top();
    }
}

void stand_on_package_house(nelvform& form)
{
    form.corg = QStringLiteral("   ");
    form.cfirm = QStringLiteral("   ");
    form.nelv1.set_house(form.corg, form.cfirm);
    form.position_house_row();
}

}  // namespace desk_api
