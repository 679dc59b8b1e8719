#include "articles/articles_forms.h"

#include "framework/forms/form_registry.h"

namespace articles {

void register_forms()
{
}

}  // namespace articles
