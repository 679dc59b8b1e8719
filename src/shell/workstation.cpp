/*
 * Copies the terminal session's identity into a workstation and combines it with the signed-on
 * user for the printer rules.
 */
#include "shell/workstation.h"

#include "framework/globals.h"

namespace shell {

workstation workstation::from(const os::terminal_session& t)
{
    workstation w;
    w.machine_name = t.machine_name;
    w.windows_user = t.user_name;
    w.client_name = t.client_name;
    w.session_id = t.session_id;
    return w;
}

workstation workstation::current()
{
    return from(os::terminal_session::current());
}

framework::printer_rule::session_values workstation::printer_session() const
{
    // Filled by position, so the order must follow session_values. The user is read at each call.
    return {machine_name, windows_user, client_name, framework::g().user.g_user, session_id};
}

}  // namespace shell
