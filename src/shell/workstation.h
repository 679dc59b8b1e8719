// The workstation as the printer rules see it: machine, system user, terminal client and the
// number of the session the program runs in.
#pragma once

#include <QString>

#include "framework/printer_rule.h"
#include "platform/os/terminal_session.h"

namespace shell {

struct workstation {
    QString machine_name;
    QString windows_user;
    QString client_name;  // empty outside a terminal-server session
    int session_id = 0;   // 0 when it cannot be read

    static workstation from(const os::terminal_session& t);
    // The session as the printer rules match it, for the signed-on user.
    framework::printer_rule::session_values printer_session() const;
    static workstation current();
};

}  // namespace shell
