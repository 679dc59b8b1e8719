#include "allotments/allotments_forms.h"

#include "allotments/m_float.h"
#include "allotments/s_quota.h"
#include "allotments/s_templ.h"
#include "allotments/s_unit.h"
#include "framework/forms/form_registry.h"

namespace allotments {

namespace {

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

}  // namespace

void register_forms()
{
    // s_quota: the allotments of the user's house, without parameters.
    forms::form_registry::add_started<s_quota>(QStringLiteral("s_quota"));
    // s_unit: the units of the user's house, without parameters.
    forms::form_registry::add_started<s_unit>(QStringLiteral("s_unit"));
    // s_templ: (organisation, house) the room-assignment templates of that house, blank the
    // user's house. The unit form opens it as its picker itself.
    forms::form_registry::add_form(QStringLiteral("s_templ"), [](std::span<const xbase::value> args) -> nelvform* {
        s_templ::options o;
        o.org = text_arg(args, 0);
        o.firm = text_arg(args, 1);
        auto* f = new s_templ(std::move(o));
        f->start();
        return f;
    });
    // m_float: (organisation, house) recalculates that house's floating allotments, blank
    // the user's house; it works once shown and closes by itself.
    forms::form_registry::add_form(QStringLiteral("m_float"), [](std::span<const xbase::value> args) -> nelvform* {
        auto* f = new m_float(text_arg(args, 0), text_arg(args, 1));
        f->start();
        return f;
    });
}

}  // namespace allotments
