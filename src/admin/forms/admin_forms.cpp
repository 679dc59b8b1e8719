#include "admin/forms/admin_forms.h"

namespace admin {

void register_forms() {}

}  // namespace admin
