/*
 * Fills the caller record the reservation menus work with, and keeps the program-wide table of
 * grid makers by class name.
 */
#include "desk_api/page_host.h"

namespace desk_api {

reser_menu::caller page_host::reser_caller(const QPoint& where)
{
    reser_menu::caller c;
    c.form = this;
    c.closable = recordstoupdate.trimmed().isEmpty();
    c.activate = [this] { reactivated(); };
    c.activated = &activated;
    c.where = where;
    return c;
}

namespace {
std::map<QString, page_host::grid_maker>& classes()
{
    // Built on first use, so a maker registered during static start-up finds the map ready.
    static std::map<QString, page_host::grid_maker> made;
    return made;
}
}  // namespace

void page_host::add_grid_class(const QString& class_name, grid_maker make) { classes()[class_name] = std::move(make); }

const std::map<QString, page_host::grid_maker>& page_host::grid_classes() { return classes(); }

}  // namespace desk_api
