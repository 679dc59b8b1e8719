#include "platform/report/layout_finder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/os/install_path.h"

namespace report {

QString layout_finder::with_extension(const QString& name, layout_kind kind)
{
    return name + u'.'
           + QLatin1String(kind == layout_kind::label ? layout::label_extension : layout::report_extension);
}

QStringList layout_finder::candidates(const QString& folder, const QString& base, const QString& language,
                                      layout_kind kind)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'\\') && !dir.endsWith(u'/'))
        dir += u'\\';
    const QString lang = language.trimmed();
    QStringList out;
    if (!lang.isEmpty())
        out << with_extension(dir + base.trimmed() + lang, kind);
    out << with_extension(dir + base.trimmed(), kind);
    return out;
}

QString layout_finder::first_existing(const QStringList& relative_candidates) const
{
    return os::install_path::first_existing(root_, relative_candidates);
}

QString layout_finder::find(const QString& folder, const QString& base, const QString& language,
                            layout_kind kind) const
{
    return first_existing(candidates(folder, base, language, kind));
}

QStringList layout_finder::folder_layouts(const QString& relative_folder) const
{
    const QString dir = os::install_path::resolve(root_, relative_folder);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return {};
    QStringList files;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : entries) {
        const QString suffix = fi.suffix();
        if (suffix.compare(QLatin1String(layout::report_extension), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String(layout::label_extension), Qt::CaseInsensitive) == 0)
            files << fi.absoluteFilePath();
    }
    return files;
}

}  // namespace report
