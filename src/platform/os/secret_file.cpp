#include "platform/os/secret_file.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>

namespace os {

bool secret_file::open_to_others(const QString& path)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (QFileInfo(path).permissions() & others) != 0;
}

std::optional<QString> secret_file::first_line(const QString& path, QString& problem)
{
    QFile f;
    if (path == QLatin1String("-")) {
        if (!f.open(stdin, QIODevice::ReadOnly)) {
            problem = QStringLiteral("standard input cannot be read");
            return std::nullopt;
        }
    } else {
        if (!QFileInfo(path).isFile()) {
            problem = QStringLiteral("the file %1 is not there").arg(path);
            return std::nullopt;
        }
        if (open_to_others(path)) {
            problem = QStringLiteral("the file %1 may be read or changed by others than its owner (chmod 600 it)").arg(path);
            return std::nullopt;
        }
        f.setFileName(path);
        if (!f.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("the file %1 cannot be read").arg(path);
            return std::nullopt;
        }
    }
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

}  // namespace os
