/*
 * Gives a drag the installation's own pictures for one action and for a refused drop; a picture
 * that does not load leaves that pointer as it was.
 */
#include "framework/forms/drag_pointers.h"

#include <QCoreApplication>
#include <QDrag>
#include <QFileInfo>
#include <QPixmap>

#include "framework/globals.h"
#include "platform/os/install_path.h"

namespace forms {

namespace {

// The installation's pointer picture, null when it has none (or none that reads).
QPixmap pointer(const QString& file)
{
    const QString folder = framework::g().run.g_appdirectory;
    const QString path = os::install_path::resolve(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder, file);
    // An unresolved path, a missing file and an unreadable picture all end as a null pixmap, so
    // callers test only isNull().
    return !path.isEmpty() && QFileInfo(path).isFile() ? QPixmap(path) : QPixmap();
}

}  // namespace

void set_drag_pointers(QDrag& drag, Qt::DropAction action)
{
    if (const QPixmap taken = pointer(QStringLiteral("icons\\h_point.cur")); !taken.isNull())
        drag.setDragCursor(taken, action);
    if (const QPixmap refused = pointer(QStringLiteral("icons\\h_nodrop.cur")); !refused.isNull())
        drag.setDragCursor(refused, Qt::IgnoreAction);
}

}  // namespace forms
