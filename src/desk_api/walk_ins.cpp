/*
 * Opens the form "a_pos" with a null second argument, and returns silently when either condition
 * fails.
 */
#include "desk_api/walk_ins.h"

#include "framework/forms/form_registry.h"
#include "framework/globals.h"

namespace desk_api {

void import_walk_ins()
{
    const QString form = QStringLiteral("a_pos");
    if (framework::g().inst.g_readpos.startsWith(u'Y') && forms::form_registry::can_make(form))
        forms::form_registry::open(form, nullptr);
}

}  // namespace desk_api
