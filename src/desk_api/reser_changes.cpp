/*
 * Hands a saved notice to the event loop through one shared object.
 */
#include "desk_api/reser_changes.h"

#include <QMetaObject>

namespace desk_api {

reser_changes& reser_changes::instance()
{
    static reser_changes changes;
    return changes;
}

void reser_changes::tell_saved(const QString& org, const QString& firm, const QString& ident)
{
    // The strings are captured by copy, as the caller's may be gone when this runs.
    QMetaObject::invokeMethod(
        this, [this, org, firm, ident] { emit saved(org, firm, ident); }, Qt::QueuedConnection);
}

}  // namespace desk_api
