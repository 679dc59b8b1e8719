#include "admin/admin_level.h"

#include "framework/forms/messages.h"
#include "framework/globals.h"

namespace admin {

bool admin_level(QWidget* parent, const char* source)
{
    if (framework::g().user.g_seclevel >= QLatin1String("30"))
        return true;
    forms::messages::tell(QStringLiteral("Error"), QStringLiteral("Only administrators (security level 30) may use this tool."),
                          forms::notice_icon::warning, parent, QString::fromLatin1(source));
    return false;
}

}  // namespace admin
