/*
 * Pads or cuts levels to the declared width and compares them as text, so at width two "5" becomes
 * "5 " and ranks above "30".
 */
#include "framework/security_level.h"

#include "data/schema_loader.h"
#include "platform/xbase/convert.h"

namespace framework::security_level {

QString stored(const QString& level)
{
    static const int width = data::schema_loader::declared_width(QStringLiteral("c_user"), QStringLiteral("seclevel"));
    return xbase::padr(level, width);
}

bool at_least(const QString& level, QStringView needed) { return QStringView(stored(level)) >= needed; }

}  // namespace framework::security_level
