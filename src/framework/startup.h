// startup: once per start of a program, right after the databases are open. Declares every
// program-wide variable with its first value (framework::g()), installs the error handler,
// reads the general settings of c_genera into the installation variables, takes the guest-file
// house and cash-program link from the default house's s_firm row, and finds the
// workstation's cash desk (registry value "POS", else the terminal client's name in the code
// list "client"). A missing c_genera or s_firm table throws db::error for the error handler.
#pragma once

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/os/registry.h"
#include "platform/os/terminal_session.h"

namespace framework {

struct startup_options {
    QString program_folder;          // g_appdirectory; the current folder when empty
    QString program_name;            // g_exe
    bool unattended = false;         // g_autostart: errhandauto, no dialogs
    long long screen_colours = 1LL << 24;  // colours the screen shows; below 60000 no rich tooltips
    os::registry registry;           // where "POS" is read
    os::terminal_session terminal = os::terminal_session::current();
};

// Which audit-trail objects the stored data version asks for (compared as text): the change
// log from "2.6.0" (and from "2.11.0"), the audit log as well from "2.14.0".
struct audit_objects {
    bool varnak = false;   // on NELV_LOG
    bool varnak2 = false;  // on AUDIT_LOG
};
audit_objects audit_objects_for(const QString& version);
// The unattended program's rule: both objects when the version, as text, is not below "2.6.0"
// or not below "2.10.0".
audit_objects audit_objects_unattended(const QString& version);

struct startup_result {
    audit_objects audit;
};

// The steps in their order; each may also be run alone (the settings dialog re-reads the
// settings, the update runs the house step for its second data set).
void declare_globals(const startup_options& o);
void read_general_settings(db::session& s);
// The installation variable of one general setting from its value, read as the start-up
// reads it; false for a key the start-up does not read.
bool apply_general_setting(const QString& key, const QString& code);
// `unattended`: the guest-file house is read whatever the data version, and neither the
// description nor the German fiscal mode's g_aopenpos is touched.
void read_house_settings(db::session& s, bool unattended = false);
// Unattended, a workstation without a registry value keeps a blank desk (no client lookup).
QString find_pos(db::session& s, const startup_options& o);  // also sets g_pos

startup_result startup(db::session& s, const startup_options& o);
// Installs the card drivers the installation's device file names (device_secrets).
void install_device_drivers(const QString& root);

// The current data version.
inline constexpr const char* current_version = "2.15.0";

}  // namespace framework
