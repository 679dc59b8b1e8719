/*
 * Joins a stamp and a text into one UTF-8 line and appends it, opening the file anew for each
 * entry.
 */
#include "platform/mirror/mirror_log.h"

#include <QDir>
#include <QFile>

namespace mirror {

bool mirror_log::write(const QString& folder, const QString& stamp, const QString& text)
{
    QFile f(QDir(folder).filePath(file_name()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QString line = stamp + u' ' + text;
    line.replace(u'\r', u' ').replace(u'\n', u' ');  // one entry, one line
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // A partial write counts as a failure too.
    return f.write(bytes) == bytes.size();
}

}  // namespace mirror
