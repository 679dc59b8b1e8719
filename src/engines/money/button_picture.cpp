/*
 * Turns the stored name of a button picture into a full path, or into an empty string when a check
 * fails. The name is first resolved against the allowed folders, then its real location is
 * compared with them, and type and size are checked last.
 */
#include "engines/money/button_picture.h"

#include <QDir>
#include <QFileInfo>

#include "platform/os/install_path.h"

namespace engines::money {

namespace {

bool inside(const QString& file, const QString& folder)
{
    const QString f = QFileInfo(file).canonicalFilePath();
    const QString d = QFileInfo(folder).canonicalFilePath();
    // Canonical paths have links resolved and are empty for missing files. The added slash keeps
    // "/app/icons2/a.png" from passing as part of "/app/icons".
    return !f.isEmpty() && !d.isEmpty() && f.startsWith(d + u'/');
}

}  // namespace

QString button_picture::folder(const QString& program_folder, const QString& iconspos)
{
    const QString name = iconspos.trimmed().isEmpty() ? QStringLiteral("iconspos") : iconspos.trimmed();
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return os::install_path::resolve(program_folder, name);
}

QString button_picture::file(const QString& program_folder, const QString& iconspos, const QString& stored)
{
    const QString name = stored.trimmed();
    if (name.isEmpty() || program_folder.isEmpty())
        return {};
    const QString pictures = folder(program_folder, iconspos);
    QString path;
    if (os::install_path::is_relative_inside(name)) {
        path = os::install_path::resolve(program_folder, name);
        // A relative name can still lead out through a link, so the real location is checked; a
        // link into the picture folder is accepted.
        if (path.isEmpty() || !(inside(path, program_folder) || (!pictures.isEmpty() && inside(path, pictures))))
            return {};
    } else if (QDir::isAbsolutePath(name) && !pictures.isEmpty() && inside(name, pictures)) {
        path = name;
    } else {
        return {};
    }
    const QFileInfo info(path);
    // A file of exactly max_bytes still passes.
    if (!info.isFile() || info.size() > max_bytes)
        return {};
    return info.canonicalFilePath();
}

}  // namespace engines::money
