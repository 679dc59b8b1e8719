#include "reports/reports_forms.h"

#include <memory>

#include "framework/forms/form_registry.h"
#include "reports/m_export.h"

namespace reports {

void register_forms()
{
    // Made by name the dialog has no caller's request: it works on the installation's
    // session with no layouts, showing its lists and defaults. The menu opens it modal, as a
    // caller's export does.
    forms::form_registry::add_form(
        QStringLiteral("m_export"),
        [](std::span<const xbase::value>) -> nelvform* {
            auto f = std::make_unique<m_export>(report::export_request{});
            f->start();
            f->open_request();
            return f.release();
        },
        [](QMdiArea*) { m_export::run(report::export_request{}); });
}

}  // namespace reports
