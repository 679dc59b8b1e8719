/*
 * Registers the library's forms and calendar pages under their names, so register_forms has to run
 * before one of them is asked for by name.
 */
#include "attractions/attractions_forms.h"

#include "attractions/a_calendar07.h"
#include "attractions/a_calendar20.h"
#include "attractions/m_voucher.h"
#include "attractions/s_attract.h"
#include "attractions/s_attrpack.h"
#include "desk_api/page_host.h"
#include "framework/forms/form_registry.h"

namespace attractions {

void register_forms()
{
    using forms::form_registry;
    form_registry::add_picker<s_attract>(QStringLiteral("s_attract"));
    form_registry::add_picker<s_attrpack>(QStringLiteral("s_attrpack"));
    form_registry::add_started<m_voucher>(QStringLiteral("m_voucher"));
    // the meeting-room plan and the attraction page of the room plan's hosts
    desk_api::page_host::add_grid_class(QStringLiteral("a_calendar07"), [](desk_api::page_host& host, QWidget* page) {
        // The page has two bases, a Qt widget and host_grid. The cast moves the pointer to the
        // host_grid part and gives the lambda that return type; the page below needs the same.
        return static_cast<desk_api::host_grid*>(new a_calendar07(host, page));
    });
    desk_api::page_host::add_grid_class(QStringLiteral("a_calendar20"), [](desk_api::page_host& host, QWidget* page) {
        return static_cast<desk_api::host_grid*>(new a_calendar20(host, page));
    });
}

}  // namespace attractions
