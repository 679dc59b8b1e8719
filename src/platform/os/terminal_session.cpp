/*
 * Describes the session from environment variables. current() passes the real environment and host
 * name to from(), which does the parsing; the label and the remote test are worked out from the
 * stored fields.
 */
#include "platform/os/terminal_session.h"

#include <QSysInfo>

namespace os {

terminal_session terminal_session::current()
{
    return from(QProcessEnvironment::systemEnvironment(), QSysInfo::machineHostName());
}

terminal_session terminal_session::from(const QProcessEnvironment& env, const QString& machine_name)
{
    terminal_session t;
    t.machine_name = machine_name;
    // LOGNAME counts only when USER is not set at all.
    t.user_name = env.value(QStringLiteral("USER"), env.value(QStringLiteral("LOGNAME")));
    t.session_name = env.value(QStringLiteral("SESSIONNAME"));
    t.client_name = env.value(QStringLiteral("CLIENTNAME")).trimmed();
    bool ok = false;
    const int id = env.value(QStringLiteral("HQ_SESSION_ID"), env.value(QStringLiteral("XDG_SESSION_ID"))).toInt(&ok);
    // An id that is not a positive number, such as "c2", becomes 0, meaning unknown.
    t.session_id = ok && id > 0 ? id : 0;
    // a remote login names the client "address port port"
    const QString ssh = env.value(QStringLiteral("SSH_CLIENT")).section(u' ', 0, 0);
    const QString address = env.value(QStringLiteral("CLIENTADDRESS"), ssh).trimmed();
    const QStringList bytes = address.split(u'.');
    bool ipv4 = bytes.size() == 4;
    QStringList canonical;
    for (const QString& b : bytes) {
        // Checked before toInt(), which would accept a sign; isDigit() also accepts digits of
        // other scripts, hence the limit of 128.
        bool digits = !b.isEmpty() && b.size() <= 3;
        for (QChar ch : b)
            digits = digits && ch.isDigit() && ch.unicode() < 128;
        const int v = digits ? b.toInt() : -1;
        ipv4 = ipv4 && v >= 0 && v <= 255;
        canonical << QString::number(v);
    }
    if (ipv4)
        t.client_address = canonical.join(u'.');
    return t;
}

QString terminal_session::session_label() const
{
    return session_id != 0 ? session_name + QString::number(session_id) : session_name;
}

bool terminal_session::is_remote() const
{
    const QString name = session_label();
    // "Console" with id 1 gives the label "Console1", which is local unless a client name is set.
    return (!name.isEmpty() && !name.startsWith(QLatin1String("Console"))) || !client_name.isEmpty();
}

}  // namespace os
