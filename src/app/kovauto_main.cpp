// kovauto: the unattended synchronisation program. It runs the same forms as hqdesk
// without showing them, so the offscreen platform is forced before the application exists.
#include <QApplication>

#include "config/config_forms.h"
#include "inventory/inventory_forms.h"
#include "guests/guests_forms.h"
#include "plan/plan_forms.h"
#include "reports/reports_forms.h"
#include "reservation/reservation_forms.h"
#include "reports/report_services.h"
#include "shell/auto_program.h"
#include "shell/start_arguments.h"

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovauto"));
    report_services::install(true);
    config::register_forms();
    inventory::register_forms();
    reports::register_forms();
    reservation::register_forms();
    plan::register_forms();
    guests::register_forms();
    shell::auto_program program(shell::start_arguments::parse(QApplication::arguments().mid(1)), QString());
    if (!program.start())
        return 1;
    program.shutdown();
    return 0;
}
