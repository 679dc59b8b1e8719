// kovauto: the unattended synchronisation program. It runs the same forms as hqdesk
// without showing them, so the offscreen platform is forced before the application exists.
#include <QApplication>

#include "app/every_form.h"
#include "reports/report_services.h"
#include "shell/auto_program.h"
#include "shell/start_arguments.h"

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovauto"));
    report_services::install(true);
    app::register_every_form();
    shell::auto_program program(shell::start_arguments::parse(QApplication::arguments().mid(1)), QString());
    if (!program.start())
        return 1;
    program.run_cycle();
    program.shutdown();
    return 0;
}
