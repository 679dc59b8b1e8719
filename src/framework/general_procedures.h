// Small routines of the general procedure library that every program loads: the date and
// time display settings of a data session, the session environment of report layouts, the
// terminal-server client information and the statement runner.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/os/terminal_session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace db {
struct session_options;
}  // namespace db

namespace framework {

// How dates and times are shown, from the installation variables g_date, g_mark1/g_mark2,
// g_century, g_seconds, g_hours, g_point and g_separator.
struct display_settings {
    xbase::settings values;  // date format code and separator, century, point and separator
    bool seconds = false;
    bool twelve_hours = false;
};

// settings(): the display settings in force, for every form's data session.
display_settings settings();
// Options of a form's (or engine's) data session: the display settings for its conversions
// and the lock retry of the program (6 s, 2 s in the unattended program).
db::session_options session_options();
// The rules every data session of the program carries (table triggers and before-commit
// rules such as the room-booking check), so that every writer's save meets them: a form's
// bar, an engine, an import, SQL of any caller, a session opened without options. The
// programs install theirs at start, before the first session; the process holds them
// (db::process_rules), so a session's options need not name them.
void set_session_rules(std::shared_ptr<const db::trigger_set> rules);
std::shared_ptr<const db::trigger_set> session_rules();
// Dates and times as the display settings show them: "12/24/24", "24.12.2024",
// "03:05 PM", "15:05:09". Dates through xbase::dtoc, so what a form shows is what DTOC,
// the reports and CTOD make of the same settings.
QString date_text(const xbase::date& d, const display_settings& set = settings());
QString time_text(const xbase::datetime& t, const display_settings& set = settings());
QString datetime_text(const xbase::datetime& t, const display_settings& set = settings());

// reportinit(): the session options under which report layouts run (shared tables,
// deleted rows hidden, the display settings, a short lock retry).
db::session_options report_options();

// GetClientInfo: session id, client name and IPv4 address of the terminal session.
struct client_info {
    int session_id = 0;
    QString client_name;
    QString client_address;
};
client_info get_client_info();
client_info get_client_info(const os::terminal_session& from);

// sqlx(): runs one INSERT, UPDATE or DELETE of the table layer's portable subset and returns
// the rows processed. Only for the program's own statements and the administrators' tools:
// values always travel as `?` parameters, never inside the statement text, so nothing a user
// typed becomes SQL.
long long sqlx(db::session& s, const QString& statement, const std::vector<xbase::value>& params = {});

}  // namespace framework
