/*
 * Keeps text values in INI files. Reading and writing both go through file_of(), which turns a
 * scope and key into a path, or into an empty string that makes them give up. Each call opens its
 * own QSettings, so this class holds no values between calls.
 */
#include "platform/os/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace os {

registry::registry()
    : user_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
      machine_(QStringLiteral("/etc/xdg"))
{
}

registry::registry(QString user_folder, QString machine_folder)
    : user_(std::move(user_folder)), machine_(std::move(machine_folder))
{
}

QString registry::file_of(scope where, const QString& key) const
{
    // Both separators count and empty parts vanish, so "SOFTWARE\Nelv" and "SOFTWARE//Nelv" name
    // the same file.
    QStringList parts = QString(key).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (const QString& p : parts) {
        if (p == QLatin1String(".") || p == QLatin1String("..") || p.contains(u':'))
            return {};
    }
    const QString& root = where == scope::user ? user_ : machine_;
    return QDir(root).filePath(parts.join(u'/') + QStringLiteral(".ini"));
}

std::optional<QString> registry::read_text(scope where, const QString& key, const QString& name) const
{
    const QString file = file_of(where, key);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return std::nullopt;
    QSettings s(file, QSettings::IniFormat);
    if (!s.contains(name))
        return std::nullopt;
    return s.value(name).toString();
}

bool registry::write_text(scope where, const QString& key, const QString& name, const QString& value) const
{
    const QString file = file_of(where, key);
    if (file.isEmpty() || !QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSettings s(file, QSettings::IniFormat);
    s.setValue(name, value);
    // Writing now lets status() report a failure to store; left to the destructor, it would go
    // unseen by the caller.
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace os
