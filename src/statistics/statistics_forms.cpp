/*
 * Ties four form names to factories that build the form through its class's make() when called, so
 * registering creates no form itself. The factories ignore the arguments they are given.
 */
#include "statistics/statistics_forms.h"

#include "framework/forms/form_registry.h"
#include "statistics/a_reports.h"
#include "statistics/a_stat.h"
#include "statistics/precalc_pricedata.h"
#include "statistics/r_guest.h"

namespace statistics {

void register_forms()
{
    forms::form_registry::add_form(QStringLiteral("a_reports"), [](std::span<const xbase::value>) -> nelvform* { return a_reports::make(); });
    // make() returns r_guest* here; the spelled-out result type gives the factories one common
    // signature.
    forms::form_registry::add_form(QStringLiteral("r_guest"), [](std::span<const xbase::value>) -> nelvform* { return r_guest::make(); });
    // run by name: it writes its file and shows nothing
    forms::form_registry::add_form(QStringLiteral("precalc_pricedata"),
                                   [](std::span<const xbase::value>) -> nelvform* { return precalc_pricedata::make(); });
    forms::form_registry::add_form(QStringLiteral("a_stat"), [](std::span<const xbase::value>) -> nelvform* { return a_stat::make(); });
}

}  // namespace statistics
