#include "guests/guests_forms.h"

#include <QMdiArea>

#include "framework/forms/form_registry.h"
#include "guests/m_guest.h"
#include "guests/m_pca.h"
#include "guests/s_guest.h"

namespace guests {

namespace {

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

}  // namespace

void register_forms()
{
    // s_guest with (organisation, house): the guest file of that house; a form that picks a
    // guest opens it through s_guest::open_picker with its target.
    forms::form_registry::add_form(QStringLiteral("s_guest"), [](std::span<const xbase::value> args) -> nelvform* {
        s_guest::options o;
        o.org = text_arg(args, 0);
        o.firm = text_arg(args, 1);
        auto* f = new s_guest(o);
        f->start();
        return f;
    });
    forms::form_registry::add_form(
        QStringLiteral("m_guest"),
        [](std::span<const xbase::value>) -> nelvform* {
            auto* f = new m_guest;
            f->start();
            return f;
        },
        [](QMdiArea*) { m_guest::ask(); });
    forms::form_registry::add_form(
        QStringLiteral("s_pca"),
        [](std::span<const xbase::value> args) -> nelvform* {
            auto* f = new m_pca(text_arg(args, 0));
            f->start();
            return f;
        },
        [](QMdiArea*) {});
}

}  // namespace guests
