/*
 * Builds relative layout paths and turns them into files that exist, and copies shipped layouts
 * into a program folder. The lookups end in first_existing, which hands root_ and the ordered
 * candidates to os::install_path, so a list's order is its priority. Folder listing and installing
 * resolve their paths through os::install_path too and treat an empty result as nothing to do.
 */
#include "platform/report/layout_finder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/os/install_path.h"

namespace report {

QString layout_finder::with_extension(const QString& name, layout_kind kind)
{
    return name + u'.'
           + QLatin1String(kind == layout_kind::label ? layout::label_extension : layout::report_extension);
}

// The candidate with the language comes first because the first match wins. Folder "reports", base
// "list " and language "de" give "reports\listde.hqr", then "reports\list.hqr"; a blank language
// leaves just the second.
QStringList layout_finder::candidates(const QString& folder, const QString& base, const QString& language,
                                      layout_kind kind)
{
    QString dir = folder;
    // An empty folder gets no separator, so the candidate is then a bare file name.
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

QString layout_finder::first_report(const QStringList& names) const
{
    // Names are compared after the extension is added, and with regard to case: "List" and "list"
    // both stay in.
    QStringList files;
    for (const QString& n : names)
        if (const QString f = with_extension(n); !files.contains(f))
            files << f;
    return first_existing(files);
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

int layout_finder::install_missing(const QString& source, const QString& program_folder)
{
    int copied = 0;
    for (const QString& sub : {QStringLiteral("reports"), QStringLiteral("letters"), QStringLiteral("labels")}) {
        const QDir from(source + u'/' + sub);
        if (!from.exists())
            continue;
        for (const QFileInfo& fi : from.entryInfoList(QDir::Files, QDir::Name)) {
            const QString suffix = fi.suffix();
            if (suffix.compare(QLatin1String(layout::report_extension), Qt::CaseInsensitive) != 0
                && suffix.compare(QLatin1String(layout::label_extension), Qt::CaseInsensitive) != 0)
                continue;
            // The target goes through the same path mapping as the lookups, so a file already
            // there under another case should count as existing.
            const QString target = os::install_path::resolve(program_folder, sub + u'\\' + fi.fileName());
            if (target.isEmpty() || QFileInfo::exists(target))
                continue;
            QDir().mkpath(QFileInfo(target).absolutePath());
            // A failed copy is passed over without an error and shows up only as a lower count.
            if (QFile::copy(fi.absoluteFilePath(), target))
                ++copied;
        }
    }
    return copied;
}

}  // namespace report
