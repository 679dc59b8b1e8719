/*
 * Writes the record of a refused derivation to the log category and to a file in an installation's
 * log folder. The overload over a reservation_context only unpacks it into installation, state and
 * run mode; the full one reports to the category first and then appends to the file below the
 * folder log_folder creates.
 */
#include "engines/reservation/derivation_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include "engines/common/reservation_context.h"
#include "framework/error_handler.h"
#include "framework/globals.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

Q_LOGGING_CATEGORY(lc_engine, "hq.engine")

namespace engines::reservation {

// The base class is built first, from the still intact arguments, and only then are they moved
// into the members.
derivation_error::derivation_error(QString method, QString message)
    : std::runtime_error((method + QStringLiteral(": ") + message).toStdString()),
      method_(std::move(method)), message_(std::move(message))
{
}

QString derivation_error::log_folder(const db::installation& inst)
{
    const QString folder = QDir(inst.root()).filePath(QStringLiteral("LOG"));
    QDir().mkpath(folder);
    return folder;
}

void derivation_error::log(const common::reservation_context& ctx, const QString& method, const QString& message)
{
    log(ctx.session().inst(), ctx.state(), ctx.unattended, method, message);
}

void derivation_error::log(const db::installation& inst, const framework::globals& state, bool unattended, const QString& method,
                           const QString& message)
{
    qCWarning(lc_engine).noquote() << method << ':' << message;
    framework::error_info e;
    e.number = 0;
    e.message = message;
    e.program = QStringLiteral("f_hq.") + method;
    QString program = state.run.g_exe;
    // Without g_exe the executable's base name is used; asking for its path needs an application
    // object, so without one the name is the plain "program".
    if (program.isEmpty())
        program = QCoreApplication::instance()
                      ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                      : QStringLiteral("program");
    const QString file = unattended ? program + QStringLiteral("error.txt") : QStringLiteral("nelverror.txt");
    // A record that cannot be appended is reported to the category and not thrown, so the caller
    // can still finish its own failure handling.
    if (!framework::append_error_record(QDir(log_folder(inst)).filePath(file), e))
        qCCritical(lc_engine).noquote() << "the error record could not be written to" << log_folder(inst);
}

}  // namespace engines::reservation
