#include "attractions/attractions_forms.h"

#include "attractions/a_calendar07.h"
#include "attractions/a_calendar20.h"
#include "attractions/m_voucher.h"
#include "attractions/s_attract.h"
#include "attractions/s_attrpack.h"
#include "desk_api/page_host.h"
#include "framework/forms/form_registry.h"

namespace attractions {

namespace {

// The form without arguments; with (organisation, house, input, calling form) the picker
// of the caller's input, gone when it closes.
template <class Form>
void add_picker(const QString& name)
{
    forms::form_registry::add_form(name, [](std::span<const xbase::value> args) -> nelvform* {
        forms::code_paste::opening o = forms::code_paste::from_args(args);
        const bool target = o.target != nullptr;
        auto* f = new Form(std::move(o));
        if (target)
            f->setAttribute(Qt::WA_DeleteOnClose);
        f->start();
        return f;
    });
}

}  // namespace

void register_forms()
{
    using forms::form_registry;
    add_picker<s_attract>(QStringLiteral("s_attract"));
    add_picker<s_attrpack>(QStringLiteral("s_attrpack"));
    form_registry::add_started<m_voucher>(QStringLiteral("m_voucher"));
    // the meeting-room plan and the attraction page of the room plan's hosts
    desk_api::page_host::add_grid_class(QStringLiteral("a_calendar07"), [](desk_api::page_host& host, QWidget* page) {
        return static_cast<desk_api::host_grid*>(new a_calendar07(host, page));
    });
    desk_api::page_host::add_grid_class(QStringLiteral("a_calendar20"), [](desk_api::page_host& host, QWidget* page) {
        return static_cast<desk_api::host_grid*>(new a_calendar20(host, page));
    });
}

}  // namespace attractions
