#include "articles/articles_forms.h"

#include "framework/forms/form_registry.h"

// --- the outside cash program's link -------------------------------------------------------
#include "articles/cash_link_forms.h"

namespace articles {

void register_forms()
{
    // --- the outside cash program's link ---------------------------------------------------
    register_cash_link_forms();
}

}  // namespace articles
