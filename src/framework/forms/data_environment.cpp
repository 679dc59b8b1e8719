/*
 * Sorts an error met while opening tables, by the number error_from gives it, into the one that is
 * ignored and those that are logged, shown and end the action.
 */
#include "framework/forms/data_environment.h"

#include <QLoggingCategory>

#include "framework/error_handler.h"
#include "framework/forms/messages.h"
#include "platform/db/error.h"
#include "platform/xbase/convert.h"

Q_DECLARE_LOGGING_CATEGORY(lc_forms)

namespace forms {

QString data_environment_text(int number, const QString& message)
{
    return xbase::padl(QString::number(number), 5) + u' ' + message;
}

void data_environment_error(const db::error& e, const QString& form, QWidget* parent)
{
    const framework::error_info info = framework::error_from(e, form);
    if (info.number == passed_over_error)
        return;
    qCWarning(lc_forms).noquote() << form << "cannot open its tables:" << info.message;
    messages::tell(QStringLiteral("Nelv - Data Environment"), data_environment_text(info.number, info.message),
                   notice_icon::warning, parent, form);
    // as after the program-wide handler, but the error log stays as it was
    framework::error_handler::end_program();
    // A normal return tells the caller to go on with its opening, so after any other error the
    // function must leave by this throw.
    throw action_ended();
}

}  // namespace forms
