// A user's security level: the text c_user.seclevel holds, two characters in the seed's
// declaration, compared as texts ("30" and above administer data).
#pragma once

#include <QString>

namespace framework::security_level {

// `level` as the user row stores it: padded or cut to seclevel's declared width.
QString stored(const QString& level);
// `level` is `needed` or above.
bool at_least(const QString& level, QStringView needed);

}  // namespace framework::security_level
