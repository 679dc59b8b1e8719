/*
 * Reads a zip archive with libzip and puts its files below a target folder in three passes over
 * one list of paths. The first pass checks each entry and records its destination under the
 * entry's own index, the second writes the contents to a staging folder, and the third moves them
 * out. A failure in the later two goes through one lambda that drops the staging folder and
 * empties the file list.
 */
#include "engines/admin/package_unpack.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace engines::admin {

namespace {

// The entry's path with "/" between its parts; empty when it may not be written.
QString safe_path(const QString& raw)
{
    // Backslashes become slashes first, so that the checks below see one separator. Doubled
    // slashes collapse and a closing one is kept: "a\b//c/" gives "a/b/c/", and the caller knows a
    // folder by that last slash.
    QString name = raw;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() > 1 && name[1] == u':'))
        return {};
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == u".." || p == u"." || p.contains(QChar(0)))
            return {};
    return parts.join(u'/') + (name.endsWith(u'/') ? QStringLiteral("/") : QString());
}

bool plain_entry(zip_t* za, zip_uint64_t i)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return true;
    // The upper 16 bits hold the Unix mode: 0x81A40000 gives octal 100644, a regular file. A mode
    // of 0 records no type and passes.
    const mode_t mode = mode_t(attributes >> 16);
    return mode == 0 || S_ISREG(mode) || S_ISDIR(mode);
}

// Owns the handle, so that every return closes it, without writing to the archive.
struct archive {
    zip_t* za = nullptr;
    ~archive()
    {
        if (za)
            zip_discard(za);
    }
};

}  // namespace

bool package_name_ok(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+\\.[Zz][Ii][Pp]$"));
    // The pattern alone would let ".a.zip" through.
    return pattern.match(name).hasMatch() && !name.startsWith(u'.');
}

unpack_result unpack_package(const QString& file, const QString& target, bool keep_folders, const QString& password)
{
    unpack_result r;
    int err = 0;
    archive a;
    a.za = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!a.za) {
        r.error = err;
        r.message = QStringLiteral("not an archive");
        return r;
    }
    if (!password.isEmpty())
        zip_set_default_password(a.za, password.toUtf8().constData());
    const zip_int64_t n = zip_get_num_entries(a.za, 0);
    // Every entry is judged before anything is written.
    std::vector<QString> paths;
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString raw = QString::fromUtf8(zip_get_name(a.za, zip_uint64_t(i), 0));
        QString path = safe_path(raw);
        if (path.isEmpty() || !plain_entry(a.za, zip_uint64_t(i))) {
            r.error = -1;
            r.message = raw;
            return r;
        }
        // "a/b/c.txt" becomes "c.txt"; a folder keeps its path and slash, by which the next pass
        // skips it.
        if (!keep_folders && !path.endsWith(u'/'))
            path = path.section(u'/', -1);
        paths.push_back(path);
    }
    QDir into(target);
    if (!into.mkpath(QStringLiteral(".")))
        return r.message = QStringLiteral("the target cannot be made"), r;
    // The process id keeps two running programs apart; leftovers under the same name are removed
    // before use.
    const QString staging = QStringLiteral(".unpack-%1").arg(::getpid());
    QDir(into.filePath(staging)).removeRecursively();
    QDir stage(into.filePath(staging));
    into.mkpath(staging);
    const auto fail = [&](const QString& why, int code) {
        stage.removeRecursively();
        r.error = code;
        r.message = why;
        r.files.clear();
        return r;
    };
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString& path = paths[size_t(i)];
        if (path.endsWith(u'/'))
            continue;
        zip_file_t* zf = zip_fopen_index(a.za, zip_uint64_t(i), 0);
        if (!zf)
            return fail(path, zip_error_code_zip(zip_get_error(a.za)));
        stage.mkpath(QFileInfo(path).path());
        QFile out(stage.filePath(path));
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        char buf[65536];
        zip_int64_t got = 0;
        while (ok && (got = zip_fread(zf, buf, sizeof buf)) > 0)
            ok = out.write(buf, got) == got;
        // The code is read before zip_fclose frees the handle.
        const int code = got < 0 ? zip_error_code_zip(zip_file_get_error(zf)) : 0;
        zip_fclose(zf);
        if (!ok || got < 0)
            return fail(path, code ? code : -1);
        r.files << path;
    }
    // All came out whole: now into place.
    for (const QString& path : r.files) {
        into.mkpath(QFileInfo(path).path());
        // QFile::rename does not replace an existing file, so the old one goes first.
        QFile::remove(into.filePath(path));
        if (!QFile::rename(stage.filePath(path), into.filePath(path)))
            return fail(path, -1);
    }
    stage.removeRecursively();
    r.ok = true;
    return r;
}

}  // namespace engines::admin
