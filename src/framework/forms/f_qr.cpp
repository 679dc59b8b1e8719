/*
 * Works out a folder, a file name and a pixel size, has `qrcode` make the symbol from Windows-1252
 * bytes, and saves it. Sizes up to 12 go through `render`; larger ones are written by `qrcode`
 * directly. The private folder is only a name until the first image needs it, and the destructor
 * removes it.
 */
#include "framework/forms/f_qr.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QUuid>

#include "framework/forms/qrcode.h"
#include "platform/xbase/code_page.h"

namespace {

QString unique_name()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace

// Nothing is created on disk here; the random name keeps objects apart.
f_qr::f_qr() : ctemppath(temppath() + unique_name() + u'/') {}

f_qr::~f_qr()
{
    if (ldeletetempfiles && QFileInfo::exists(ctemppath)) {
        emptyfolder(ctemppath);
        // `rmdir` removes an empty folder only, hence the emptying before it.
        QDir().rmdir(ctemppath);
    }
}

QString f_qr::temppath()
{
    QString t = QDir::tempPath();
    if (t.isEmpty())
        t = QDir::current().filePath(QStringLiteral("TEMP"));
    return QDir::fromNativeSeparators(t).endsWith(u'/') ? t : t + u'/';
}

bool f_qr::emptyfolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QDir d(folder);
    for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Windows refuses to delete a read-only file, so write permission is added first.
        QFile::setPermissions(f.absoluteFilePath(), QFile::permissions(f.absoluteFilePath()) | QFile::WriteOwner);
        QFile::remove(f.absoluteFilePath());
    }
    // True means the folder was there, not that each file could be removed.
    return true;
}

int f_qr::long_text_pixels(int length)
{
    // The first limit not below the length wins: 271 gives 114, 272 gives 122, and anything above
    // 586 gives 531.
    static const std::pair<int, int> steps[] = {{271, 114}, {321, 122}, {367, 130}, {425, 138},
                                                {458, 146}, {520, 154}, {586, 162}};
    for (const auto& [up_to, px] : steps)
        if (length <= up_to)
            return px;
    return 531;
}

QImage f_qr::render(const QString& text, int size, int ecc)
{
    // Receipt texts are single-byte texts of the installation's code page.
    const QByteArray bytes = xbase::code_page::windows_1252().encode(text);
    if (text.size() <= 255 && size <= 12) {
        // Symbols of at least version 2 (25 modules): 33 x size pixels with the quiet zone.
        const QImage s = qrcode::symbol(bytes, 0, 4, 2);
        // 25 modules plus 4 on either side make 33, so size 4 gives 132 pixels.
        return s.scaled(s.width() * size, s.height() * size);
    }
    if (size > 12)
        return qrcode::image(bytes, ecc, 1);
    const int px = long_text_pixels(int(text.size()));
    return qrcode::symbol(bytes, 0, 0).scaled(px, px);
}

QString f_qr::qrbarcodeimage(const QString& text, const QString& file, int size, int type, int ecc)
{
    size = qBound(2, size, 99);
    type = qBound(0, type, 2);
    static const char* const ext[] = {"BMP", "JPG", "PNG"};
    QString folder, bare;
    if (file.trimmed().isEmpty()) {
        folder = ctemppath;
        bare = unique_name() + u'.' + QLatin1String(ext[type]);
    } else {
        // The given extension is replaced: "a.b.png" with type 0 becomes "a.b.BMP".
        const QFileInfo fi(QDir::fromNativeSeparators(file.trimmed()));
        folder = fi.absolutePath() + u'/';
        bare = fi.completeBaseName() + u'.' + QLatin1String(ext[type]);
    }
    QDir().mkpath(folder);
    if (size > 12) {
        // the large symbols: one pixel a module at the level asked for
        qrcode q;
        q.cOutputDirectory = folder;
        return q.createqrimage(xbase::code_page::windows_1252().encode(text), bare, qBound(0, ecc, 3), 1);
    }
    qrcode::save(render(text, size, ecc), folder + bare);
    return folder + bare;
}
