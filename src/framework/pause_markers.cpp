#include "framework/pause_markers.h"

#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace framework {

namespace {

struct own_markers {
    std::mutex lock;
    std::set<QString> paths;
};

own_markers& own()
{
    static own_markers m;
    return m;
}

QString path_of(const QString& folder, const QString& name)
{
    return QFileInfo(QDir(folder).filePath(name)).absoluteFilePath();
}

}  // namespace

QStringList pause_markers::names()
{
    return {QStringLiteral("no-kovauto.txt"), QStringLiteral("no-updauto.txt")};
}

bool pause_markers::write(const QString& folder, const QString& name)
{
    const QString path = path_of(folder, name);
    QFile f(path);
    // created only when absent: whoever created it owns the pause
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    f.write(QByteArray::number(QCoreApplication::applicationPid()) + "\r\n");
    f.close();
    std::lock_guard g(own().lock);
    own().paths.insert(path);
    return true;
}

bool pause_markers::owns(const QString& folder, const QString& name)
{
    std::lock_guard g(own().lock);
    return own().paths.count(path_of(folder, name)) != 0;
}

void pause_markers::remove(const QString& folder, const QString& name)
{
    const QString path = path_of(folder, name);
    std::lock_guard g(own().lock);
    if (own().paths.erase(path) != 0)
        QFile::remove(path);
}

bool pause_markers::lift(const QString& folder, const QString& name)
{
    const QString path = path_of(folder, name);
    std::lock_guard g(own().lock);
    own().paths.erase(path);
    return !QFile::exists(path) || QFile::remove(path);
}

void pause_markers::remove_own()
{
    std::lock_guard g(own().lock);
    for (const QString& p : own().paths)
        QFile::remove(p);
    own().paths.clear();
}

}  // namespace framework
