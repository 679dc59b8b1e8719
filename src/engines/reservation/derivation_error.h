// derivation_error: a derivation the reservation engine refuses or cannot finish (a configuration
// expression that fails, a head with more VAT rates than its slots). The engine restores
// the form's buffers, writes the error record to the installation's log folder as the
// error handler does, and the caller abandons the action; the program goes on.
#pragma once

#include <stdexcept>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::common {
class reservation_context;
}

namespace engines::reservation {

class derivation_error : public std::runtime_error {
public:
    derivation_error(QString method, QString message);
    const QString& method() const { return method_; }
    const QString& message() const { return message_; }

    // The log folder of an installation (LOG below its root), created when missing.
    static QString log_folder(const db::installation& inst);
    // Appends the error record to nelverror.txt there (kovautoerror.txt style
    // <program>error.txt for the unattended program, the program named by state's g_exe)
    // and to the log category hq.engine.
    static void log(const db::installation& inst, const framework::globals& state, bool unattended, const QString& method,
                    const QString& message);
    // The same for an engine over `ctx`: its session's installation, its state, whether it
    // runs unattended.
    static void log(const common::reservation_context& ctx, const QString& method, const QString& message);

private:
    QString method_;
    QString message_;
};

}  // namespace engines::reservation
