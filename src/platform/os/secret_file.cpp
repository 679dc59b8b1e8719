/*
 * Reads a secret only from a regular file that gives group and others no rights. first_line() gets
 * a file's text through contents(), so both apply the same checks; standard input skips them.
 * problem is set only on failure.
 */
#include "platform/os/secret_file.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>

namespace os {

bool secret_file::open_to_others(const QString& path)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Mode 0640 has ReadGroup set and gives true, 0600 gives false. A missing file has no rights
    // to report and gives false too, which is why contents() tests for the file first.
    return (QFileInfo(path).permissions() & others) != 0;
}

std::optional<QByteArray> secret_file::contents(const QString& path, QString& problem)
{
    if (!QFileInfo(path).isFile()) {
        problem = QStringLiteral("the file %1 is not there").arg(path);
        return std::nullopt;
    }
    if (open_to_others(path)) {
        problem = QStringLiteral("the file %1 may be read or changed by others than its owner (chmod 600 it)").arg(path);
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("the file %1 cannot be read").arg(path);
        return std::nullopt;
    }
    return f.readAll();
}

std::optional<QString> secret_file::first_line(const QString& path, QString& problem)
{
    QByteArray line;
    if (path == QLatin1String("-")) {
        QFile f;
        if (!f.open(stdin, QIODevice::ReadOnly)) {
            problem = QStringLiteral("standard input cannot be read");
            return std::nullopt;
        }
        line = f.readLine();
    } else {
        auto text = contents(path, problem);
        if (!text)
            return std::nullopt;
        const qsizetype end = text->indexOf('\n');
        line = end < 0 ? *text : text->left(end + 1);
        text->fill('\0');
    }
    // Takes off Windows line ends as well: "abc\r\n" becomes "abc". An empty file gives an empty
    // string, not nullopt.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

}  // namespace os
