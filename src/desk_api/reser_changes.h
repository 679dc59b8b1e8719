// reser_changes: the desk's notice that a reservation form saved a reservation. The plans and
// pages that show reservations listen and run their own refresh (keeping their rows and
// place), so that an extension, a move or a new booking shows at once instead of after the
// refresh button. The notice comes after the save has returned.
#pragma once

#include <QObject>
#include <QString>

namespace desk_api {

class reser_changes : public QObject {
    Q_OBJECT
public:
    static reser_changes& instance();
    // Queued: told once the saving form's own steps are done.
    void tell_saved(const QString& org, const QString& firm, const QString& ident);

signals:
    void saved(const QString& org, const QString& firm, const QString& ident);
};

}  // namespace desk_api
