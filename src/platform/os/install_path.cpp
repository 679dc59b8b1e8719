#include "platform/os/install_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace os {

QStringList install_path::parts(const QString& relative)
{
    const QString t = relative.trimmed();
    if (t.isEmpty() || t.startsWith(u'\\') || t.startsWith(u'/'))
        return {};
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(t).hasMatch())
        return {};
    QStringList out;
    for (const QString& p : t.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".") || p == QLatin1String(".."))
            return {};
        out << p;
    }
    return out;
}

bool install_path::is_relative_inside(const QString& relative)
{
    return !parts(relative).isEmpty();
}

QString install_path::resolve(const QString& base, const QString& relative)
{
    const QStringList ps = parts(relative);
    if (ps.isEmpty())
        return {};
    QString cur = QDir::cleanPath(QDir(base).absolutePath());
    for (const QString& p : ps) {
        QDir dir(cur);
        QString chosen = p;
        if (!QFileInfo::exists(dir.filePath(p))) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString& e : entries)
                if (e.compare(p, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    break;
                }
        }
        cur = dir.filePath(chosen);
    }
    return cur;
}

QString install_path::first_existing(const QString& base, const QStringList& candidates)
{
    for (const QString& c : candidates) {
        const QString p = resolve(base, c);
        if (!p.isEmpty() && QFileInfo(p).isFile())
            return p;
    }
    return {};
}

bool install_path::is_plain_file_name(const QString& name)
{
    const QStringList ps = parts(name);
    return ps.size() == 1 && !name.contains(u'\\') && !name.contains(u'/');
}

}  // namespace os
