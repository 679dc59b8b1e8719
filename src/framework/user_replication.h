// The mirror of the user table on a replication server (setting "myuser": connect string,
// organisation, house, user and password, separated by commas). The connection itself is
// an implementation of this interface; the sign-on, the password change and the user editor
// use it only through here. pull() keeps the watermark: the counter row "myus" + organisation + house,
// whose text holds the server time of the last applied change; only one workstation at a
// time pulls, under that row's record lock.
#pragma once

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace framework {

class user_replication {
public:
    virtual ~user_replication() = default;
    virtual bool connect() = 0;  // false: shown and logged by the implementation
    virtual void disconnect() = 0;
    // Applies the users changed elsewhere since `watermark` to `users` (buffered, not yet
    // written); returns the new watermark, or empty when nothing was applied or it failed.
    virtual QString sync_users(db::cursor& users, const QString& org, const QString& firm, const QString& watermark) = 0;
    // Sends one user record: "I" added, "U" changed, "D" deleted.
    virtual bool push_user(const db::cursor& user, QChar mode = u'U') = 0;

    // The watermark row's name: "myus" + the setting's organisation and house in lower case.
    static QString watermark_name(const QString& myuser_setting);
    // The start value of a new watermark row, which pulls nothing.
    static QString initial_watermark() { return QStringLiteral("2099-12-31 00:00:00"); }

    // The pull before the sign-on dialog shows; does nothing when the setting is empty.
    // `users` is the dialog's buffered user table, `n` its configuration access.
    static void pull(db::session& s, nelv& n, db::cursor& users, user_replication* server);
};

}  // namespace framework
