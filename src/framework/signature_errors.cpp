/*
 * Appends one tab-separated line per failure to a file in the given folder, opened anew for each
 * call; a signature left without its booking takes the same path under a fixed label.
 */
#include "framework/signature_errors.h"

#include <QDir>
#include <QFile>

#include "platform/os/clock.h"

namespace framework {

bool signature_errors::append(const QString& root, const QString& desk, const QString& what, const QString& text)
{
    QFile f(QDir(root).filePath(file_name()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | ")).replace(u'\r', u' ');
    const QString line = os::clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\t' + desk.trimmed() + u'\t'
                         + what + u'\t' + t + u'\n';
    const QByteArray bytes = line.toUtf8();
    // A short write, as on a full disk, or a failed flush counts as not written.
    return f.write(bytes) == bytes.size() && f.flush();
}

bool signature_errors::unbooked(const QString& root, const QString& desk, const QString& signature)
{
    return append(root, desk, QStringLiteral("not booked"), signature);
}

}  // namespace framework
