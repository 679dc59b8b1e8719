#include "admin/admin_level.h"

#include "framework/forms/administrator.h"

namespace admin {

bool admin_level(QWidget* parent, const char* source)
{
    return forms::administrator(parent, source);
}

}  // namespace admin
