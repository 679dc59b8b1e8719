/*
 * Opens an editor's tables either from the live installation or from the package folder named in
 * g_custom. open_package has to run first: it settles package_ and refused_, which
 * stand_on_package_house and refuse_package then read. With a package, a work table holding one
 * blank row takes the place of the live s_firm.
 */
#include "desk_api/package_editor.h"

#include "engines/common/param_package.h"
#include "framework/forms/messages.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

namespace desk_api {

package_editor::package_editor(const QString& name, const QString& live_name, const QString& alias, QWidget* parent)
    : list_form(name, alias, parent), live_name_(live_name)
{
}

package_editor::~package_editor() = default;

void package_editor::open_package(std::initializer_list<package_table> tables)
{
    db::session& ss = session();
    if (package_mode()) {
        auto& custom = framework::g().run.g_custom;
        const QString folder = custom.trimmed();
        // Emptied once read, so a later reader of this global does not pick up the same folder.
        custom.clear();
        package_ = engines::common::param_package::editor_store(installation(), folder, refused_);
    }
    if (!package_) {
        open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));
    } else {
        db::cursor& house = ss.create_work(QStringLiteral("s_firm"), QStringLiteral("s_firm"));
        house.set_order(QStringLiteral("lkey"));
        house.append();
        house.replace(QStringLiteral("org"), xbase::value(QStringLiteral("   ")));
        house.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("   ")));
    }
    for (const package_table& t : tables) {
        db::cursor& c = package_ ? ss.open(t.table, t.alias, package_) : ss.open(t.table, t.alias, t.b);
        c.set_order(t.order);
        if (c.eof())
            c.go_top();
    }
}

bool package_editor::stand_on_package_house()
{
    if (!package_)
        return false;
    // Three spaces each, the same values open_package stored in the blank s_firm row, so form and
    // row agree.
    corg = QStringLiteral("   ");
    cfirm = QStringLiteral("   ");
    nelv1.set_house(corg, cfirm);
    position_house_row();
    return true;
}

bool package_editor::refuse_package()
{
    if (refused_.isEmpty())
        return false;
    // the live tables are never edited in the package's place
    forms::messages::tell(QStringLiteral("Nelv - Data Environment"), refused_, forms::notice_icon::warning, this);
    // Queued, so the close runs from the event loop after the current call has returned, not in
    // the middle of it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return true;
}

}  // namespace desk_api
