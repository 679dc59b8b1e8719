// house_walks: what a synchronisation run does for every house it downloaded, before its
// uploads: the guest mirror pulled (while "mysql" is set), the formula prices recalculated,
// the floating allotments recalculated. Each house in a data session of its own, as the
// desk's windows have; nothing waits for an answer: failures go to the run log and, with
// `error_file`, to that file as an error record.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"

namespace engines::sync {

class house_walks {
public:
    house_walks(std::shared_ptr<const db::installation> inst, QString root, QString user);

    // The houses ("org" + "firm" each) whose guest mirror rows were pulled.
    QStringList mysqlsync(const QStringList& houses) const;
    void update_prices(const QStringList& houses) const;
    // A house whose recalculation failed on a night: false for it, its text in `message`.
    bool update_float(const QString& house, QString* message = nullptr) const;
    void update_floats(const QStringList& houses) const;

    // Where a failed night's record goes besides the run log (empty: the log alone).
    void set_error_file(const QString& file) { error_file_ = file; }

private:
    std::shared_ptr<const db::installation> inst_;
    QString root_, user_, error_file_;
};

}  // namespace engines::sync
