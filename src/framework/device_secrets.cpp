#include "framework/device_secrets.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "framework/sealed_text.h"
#include "platform/os/secret_file.h"

namespace framework {

std::optional<std::map<QString, QString>> device_secrets::read(const QString& root, QString& problem)
{
    const QString path = QDir(root).filePath(file_name());
    std::map<QString, QString> out;
    if (!QFileInfo::exists(path))
        return out;
    auto text = os::secret_file::contents(path, problem);
    if (!text)
        return std::nullopt;
    for (const QByteArray& raw : text->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (line.isEmpty() || line.startsWith(u'#') || eq <= 0)
            continue;
        out[line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
    }
    sealed_text::wipe(*text);
    return out;
}

QString device_secrets::value(const QString& root, const QString& name, QString* problem)
{
    QString why;
    const auto all = read(root, why);
    if (problem)
        *problem = why;
    if (!all)
        return {};
    const auto it = all->find(name.trimmed().toLower());
    return it == all->end() ? QString() : it->second;
}

bool device_secrets::write(const QString& root, const QString& name, const QString& value, QString& problem)
{
    auto all = read(root, problem);
    if (!all)
        return false;
    const QString key = name.trimmed().toLower();
    if (key.isEmpty() || key.contains(u'=') || key.contains(u'\n') || value.contains(u'\n')) {
        problem = QStringLiteral("\"%1\" cannot be stored in the device file").arg(name);
        return false;
    }
    if (value.isEmpty())
        all->erase(key);
    else
        (*all)[key] = value;
    const QString path = QDir(root).filePath(file_name());
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile f(fresh);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        problem = QStringLiteral("the file %1 cannot be written").arg(path);
        return false;
    }
    QByteArray text;
    for (const auto& [k, v] : *all)
        text += (k + u'=' + v + u'\n').toUtf8();
    const bool written = f.write(text) == text.size() && f.flush();
    sealed_text::wipe(text);
    f.close();
    // rename() puts the new file in the old one's place in one step.
    if (!written || std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(fresh);
        problem = QStringLiteral("the file %1 cannot be written").arg(path);
        return false;
    }
    return true;
}

}  // namespace framework
