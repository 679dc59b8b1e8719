#include "framework/user_replication.h"

#include <QLoggingCategory>

#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

Q_LOGGING_CATEGORY(lc_replication, "hq.replication")

namespace framework {

QString user_replication::watermark_name(const QString& myuser_setting)
{
    const QStringList parts = myuser_setting.split(u',');
    const QString org = parts.size() > 1 ? parts[1].trimmed() : QString();
    const QString firm = parts.size() > 2 ? parts[2].trimmed() : QString();
    return (QStringLiteral("myus") + framework::house_key(org, firm).key()).toLower().left(10);
}

void user_replication::pull(db::session& s, nelv& n, db::cursor& users, user_replication* server)
{
    const QString setting = framework::g().inst.g_myuser;
    if (setting.isEmpty())
        return;
    const QString name = watermark_name(setting);
    db::cursor& c = n.c_number();
    if (!n.number(name)) {
        c.append();
        c.replace(QStringLiteral("field"), name);
        c.replace(QStringLiteral("anumber"), initial_watermark());
        c.replace(QStringLiteral("user"), framework::g().user.g_user);
        c.replace(QStringLiteral("wdate"), os::clock::now_value());
        c.save();
        if (!n.number(name))
            return;
    }
    if (!server) {
        qCInfo(lc_replication) << "user replication is configured, but this program has no connection for it";
        return;
    }
    if (!c.lock())
        return;  // another workstation is pulling
    if (!server->connect()) {
        c.unlock();
        return;
    }
    const QStringList parts = setting.split(u',');
    const QString watermark = xbase::rtrim(c.text(QStringLiteral("anumber")));
    const QString next = server->sync_users(users, parts.value(1).trimmed(), parts.value(2).trimmed(), watermark);
    if (!next.isEmpty()) {
        try {
            users.save();
            c.replace(QStringLiteral("anumber"), next);
            c.save();
        } catch (const db::error& e) {
            // the watermark stays, so the next opening pulls the same changes again
            qCWarning(lc_replication).noquote() << "pulled users not written:" << e.message();
            users.revert_all();
        }
        users.go_top();
    }
    server->disconnect();
    c.unlock();
}

}  // namespace framework
