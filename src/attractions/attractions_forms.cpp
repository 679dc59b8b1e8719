#include "attractions/attractions_forms.h"

#include "attractions/s_attract.h"
#include "attractions/s_attrpack.h"
#include "framework/forms/form_registry.h"

namespace attractions {

namespace {

template <class Form>
nelvform* make_started(std::span<const xbase::value>)
{
    auto* f = new Form();
    f->start();
    return f;
}

}  // namespace

void register_forms()
{
    using forms::form_registry;
    form_registry::add_form(QStringLiteral("s_attract"), make_started<s_attract>);
    form_registry::add_form(QStringLiteral("s_attrpack"), make_started<s_attrpack>);
}

}  // namespace attractions
