// mirror_install: the MySQL mirror of a program: the guest and stay mirror installed for the
// guest form, the merge and the reservation form, and the user mirror for the sign-on, the
// password change and the user editor. Each reads its setting (g_mysql, g_myuser) anew at
// every opening, so nothing is used while it is empty.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::guests {

// `tell` shows the mirror's "Error" messages (the interactive program's message box); the
// unattended program passes none and only logs. The mirrors read their servers' settings
// (g_mysql, g_myuser) from `state` at each connection, so `state` outlives them (the
// program's). Returns the user mirror.
std::shared_ptr<framework::user_replication> install_mirrors(const db::installation& inst, const framework::globals& state,
                                                             bool unattended, std::function<void(const QString& text)> tell);

}  // namespace engines::guests
