/*
 * Turns the picture name stored with a button into an icon, and gives an empty icon as soon as a
 * step fails.
 */
#include "desk_api/widgets/button_icon.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>

#include "engines/money/button_picture.h"
#include "framework/globals.h"

namespace desk_api {

QIcon button_icon(const QString& stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const auto& g = framework::g();
    const QString program = g.run.g_appdirectory.isEmpty() ? QDir::currentPath() : g.run.g_appdirectory;
    const QString file = engines::money::button_picture::file(program, g.inst.g_iconspos, stored);
    if (file.isEmpty())
        return {};
    // The size is asked before the picture is decoded, so one that is too large, or whose size
    // cannot be told, is refused without loading its pixels.
    QImageReader reader(file);
    const QSize size = reader.size();
    const int side = engines::money::button_picture::max_side;
    if (!size.isValid() || size.width() > side || size.height() > side)
        return {};
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace desk_api
