/*
 * Gives register_maint_forms an empty body, so calling it registers nothing.
 */
#include "admin/forms/admin_maint_forms.h"

namespace admin {

void register_maint_forms() {}

}  // namespace admin
