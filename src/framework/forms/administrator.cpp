/*
 * Compares the signed-on user's level with "30" as text and shows the warning itself before giving
 * false, so a caller only has to stop.
 */
#include "framework/forms/administrator.h"

#include "framework/forms/messages.h"
#include "framework/globals.h"

namespace forms {

bool administrator(QWidget* parent, const char* source)
{
    if (framework::g().user.g_seclevel >= QLatin1String("30"))
        return true;
    messages::tell(QStringLiteral("Error"), QStringLiteral("Only administrators (security level 30) may use this tool."), notice_icon::warning,
                   parent, QString::fromLatin1(source));
    return false;
}

}  // namespace forms
