/*
 * Works out, from plain texts, what type, extension, name and folder an exported file gets. The
 * functions are static and keep no object state, so each can be called alone; target_of feeds
 * extension_of, plain_name feeds output_path and letter_of feeds letter_code. A control text or
 * setting that does not exist arrives as an empty optional and falls back to a fixed rule. Only
 * free_path looks at the disk.
 */
#include "engines/correspondence/export_rules.h"

#include <QDir>
#include <QFileInfo>

#include "data/schema_loader.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

bool export_rules::type_allowed(const QString& type, const QString& allowed_control)
{
    const QString t = type.trimmed();
    // Every text contains the empty string, so a blank type has to be refused before the search.
    return !t.isEmpty() && allowed_control.contains(t);
}

QString export_rules::target_of(const QString& type)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("XLSFULL"))
        return QStringLiteral("XLS");
    if (t == QLatin1String("QDS"))
        return QStringLiteral("PDF");
    return t;
}

QString export_rules::extension_of(const QString& type, const std::optional<QString>& ftype_control)
{
    const bool book = target_of(type) == QLatin1String("XLS");
    if (ftype_control) {
        // An entry beginning "XLS" padded to ten gives "xls", which a workbook turns into "xlsx";
        // blank positions fall through to the type's code.
        const QString ext = ftype_control->left(10).trimmed().toLower();
        if (!ext.isEmpty())
            return book && ext == QLatin1String("xls") ? QStringLiteral("xlsx") : ext;
    }
    return book ? QStringLiteral("xlsx") : type.trimmed().toLower();
}

QString export_rules::free_path(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return path;
    const QFileInfo f(path);
    // The suffix carries its point, so "a/b.pdf" splits into "a/b" and ".pdf" and the first try is
    // "a/b-2.pdf".
    const QString suffix = f.suffix().isEmpty() ? QString() : u'.' + f.suffix();
    const QString stem = path.left(path.size() - suffix.size());
    for (int n = 2;; ++n) {
        const QString next = stem + u'-' + QString::number(n) + suffix;
        if (!QFileInfo::exists(next))
            return next;
    }
}

bool export_rules::sheet_per_page(const std::optional<QString>& ftype_control)
{
    // mid counts from 0; a text shorter than 21 characters gives an empty part and so false.
    return ftype_control && ftype_control->mid(20, 1) == QLatin1String("Y");
}

QString export_rules::renamed(const QString& file, const QString& extension)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    if (file.isEmpty() || dot < 0)
        return file;
    return file.left(dot + 1) + extension;
}

QString export_rules::letter_code(const QString& callid, const QString& proposed)
{
    // Other callers get an all-blank code in the field's width, not an empty string.
    if (callid != QLatin1String("m_letter"))
        return letter_of({});
    const qsizetype dash = proposed.indexOf(u'-');
    return letter_of(dash < 0 ? QString() : proposed.mid(dash + 1));
}

QString export_rules::letter_of(const QString& code)
{
    // The declared width is read at the first call and kept for the life of the process.
    static const int width = data::schema_loader::declared_width(QStringLiteral("s_spool"), QStringLiteral("letter"));
    return xbase::padr(code, width);
}

QString export_rules::subject_with_reg(const QString& callid, const QString& subject, const QString& reg)
{
    if (callid != QLatin1String("m_letter") && callid != QLatin1String("s_reser11"))
        return subject;
    QString s = subject;
    return s.replace(QLatin1String("<reg>"), reg.trimmed());
}

QString export_rules::folder_setting(const QString& callid)
{
    return callid == QLatin1String("m_letter") || callid == QLatin1String("s_spool") ? QStringLiteral("exletter")
                                                                                      : QStringLiteral("ex");
}

QString export_rules::plain_name(const QString& proposed)
{
    QString n = proposed.trimmed();
    // Without a separator both searches give -1, so the cut below starts at 0 and keeps the whole
    // name.
    const qsizetype cut = std::max(n.lastIndexOf(u'\\'), n.lastIndexOf(u'/'));
    n = n.mid(cut + 1);
    n.replace(QLatin1String(".."), QLatin1String("_"));
    n.replace(u':', u'_');
    return n.isEmpty() ? QStringLiteral("export.pdf") : n;
}

QString export_rules::output_path(const std::optional<QString>& folder_setting, const QString& proposed)
{
    QString folder = folder_setting ? folder_setting->trimmed() : QStringLiteral("own");
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'\\';
    return folder + plain_name(proposed);
}

QString export_rules::cloud_name(const QString& folder, const QString& file)
{
    // Backslashes are turned first because QFileInfo splits at "/" on each platform; "x\a_b.pdf"
    // in folder "f" becomes "f/a-b".
    QString name = folder + u'/' + QFileInfo(QString(file).replace(u'\\', u'/')).completeBaseName();
    return name.replace(u'_', u'-');
}

QString export_rules::local_path(const QString& program_folder, const QString& path)
{
    const QString p = path.trimmed();
    if (QDir::isAbsolutePath(p) && !p.contains(u'\\'))
        return p;
    return os::install_path::resolve(program_folder, p);
}
