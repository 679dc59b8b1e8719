// What the program knows of the session it runs in: a remote-desktop session's id, the
// client computer's name and address, the session name, the machine and the system user.
// Read from the environment the session server sets (SESSIONNAME, CLIENTNAME, the session
// id, the client address of a remote login), so tests pass an environment of their own.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace os {

struct terminal_session {
    int session_id = 0;        // 0 when unknown
    QString client_name;       // empty at the console
    QString client_address;    // IPv4 dotted decimal, empty otherwise
    QString session_name;      // SESSIONNAME
    QString machine_name;
    QString user_name;

    static terminal_session current();
    static terminal_session from(const QProcessEnvironment& env, const QString& machine_name);

    // The session is a terminal-server session: a session name that is not empty and does
    // not begin with "Console" (the id appended when not 0), or a client name.
    bool is_remote() const;
    QString session_label() const;  // session name followed by the id when it is not 0
};

}  // namespace os
