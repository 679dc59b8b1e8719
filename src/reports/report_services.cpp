#include "reports/report_services.h"

#include <QApplication>

#include "framework/error_handler.h"
#include "framework/forms/export_link.h"
#include "platform/report/printer_output.h"
#include "platform/report/stop_flag.h"
#include "reports/m_export.h"

void report_services::install(bool unattended)
{
    report::printer_output::set_unattended(unattended);
    report::printer_output::set_error_sink([](int number, const QString& message) {
        framework::error_info e;
        e.number = number;
        e.message = message;
        e.program = QStringLiteral("report");
        framework::error_handler::raise(e);
    });
    export_link::set([](report::export_request r) { m_export::run(std::move(r)); });
    if (!unattended && qApp)
        qApp->installEventFilter(new report::escape_filter(qApp));
}
