#include "platform/db/store_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/db/error.h"

namespace db {

store_settings store_settings::read(const QString& root)
{
    store_settings s;
    const QString file = QDir(root).filePath(file_name());
    if (!QFileInfo::exists(file))
        return s;
    auto refuse = [&](const QString& why) { return error(errc::schema, {}, {}, QStringLiteral("%1: %2").arg(file, why)); };
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw refuse(QStringLiteral("cannot be read"));
    if (!ini.childGroups().contains(QStringLiteral("postgresql")))
        return s;
    ini.beginGroup(QStringLiteral("postgresql"));
    if (ini.contains(QStringLiteral("password")))
        throw refuse(QStringLiteral("a password does not belong in this shared file; name a passfile readable by its owner only"));
    s.server = true;
    s.host = ini.value(QStringLiteral("host")).toString();
    bool ok = true;
    s.port = ini.value(QStringLiteral("port"), 5432).toInt(&ok);
    if (!ok || s.port <= 0 || s.port > 65535)
        throw refuse(QStringLiteral("port is not a port number"));
    s.database = ini.value(QStringLiteral("database")).toString();
    s.user = ini.value(QStringLiteral("user")).toString();
    s.passfile = ini.value(QStringLiteral("passfile")).toString();
    if (s.database.isEmpty() || s.user.isEmpty())
        throw refuse(QStringLiteral("database and user must be named"));
    if (!s.passfile.isEmpty()) {
        const QFileInfo pf(s.passfile);
        if (!pf.isFile())
            throw refuse(QStringLiteral("the passfile %1 is not there").arg(s.passfile));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (pf.permissions() & others)
            throw refuse(QStringLiteral("the passfile %1 may be read by others than its owner").arg(s.passfile));
    }
    return s;
}

}  // namespace db
