// mysql_user_mirror: the user mirror (general setting "myuser") over the MySQL client, the
// real framework::user_replication. Users are keyed by their code alone; the writing
// installation is parts 2 and 3 of the setting.
//
// What travels: the salted password hash (pwhash), never the old reversible codes, which
// stay home and arrive as 0. What a pull may not do: raise a user above the highest level
// this installation's own users hold (a capped level no longer matches the user's hash, so
// such a user signs on only after an administrator here sets the password again); delete
// or demote the signed-on user or the last administrator (level `admin_level` or higher).
// Every change a pull makes, and every one it refuses, goes to the run log.
#pragma once

#include <functional>
#include <memory>

#include "engines/guests/mysql_mirror.h"
#include "framework/framework_fwd.h"
#include "framework/user_replication.h"

namespace engines::guests {

class mysql_user_mirror : public framework::user_replication {
public:
    // `state` names the signed-on user a pull never demotes (read at each pull; it outlives
    // the mirror, the program's own in a program).
    mysql_user_mirror(engines::guests::mirror_site site, const db::schema& tables, const framework::globals& state,
                      std::function<QString()> setting, QString admin_level = QStringLiteral("20"));

    bool connect() override;
    void disconnect() override;
    QString sync_users(db::cursor& users, const QString& org, const QString& firm, const QString& watermark) override;
    bool push_user(const db::cursor& user, QChar mode = u'U') override;

    // Makes the mirror's user table when it is missing.
    bool ensure_table(QString& problem);

private:
    engines::guests::mirror_site site_;
    const framework::globals& state_;
    engines::guests::mirror_table users_;
    std::function<QString()> setting_;
    QString admin_level_;
    std::unique_ptr<mirror::mirror_connection> con_;
    QString house_;  // parts 2 and 3 of the setting
    bool ensured_ = false;
};

}  // namespace engines::guests
