// kovauto: the unattended synchronisation program. It runs the same forms as hqdesk
// without showing them, so the offscreen platform is forced before the application exists.
// Each start is one run of the synchronisation form, then the program ends.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>

#include "app/every_form.h"
#include "framework/error_handler.h"
#include "framework/forms/event_errors.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvform.h"
#include "reports/report_services.h"
#include "shell/auto_program.h"
#include "shell/start_arguments.h"

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // an error that leaves an event goes to the error file and the run goes on
    forms::desk_application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovauto"));
    const QString folder = QDir::currentPath();
    // a maintenance run of hqdesk holds the data: nothing is done, not even the databases opened
    if (shell::auto_program::paused(folder))
        return 0;
    shell::auto_program::mark_running(folder);
    report_services::install(true);
    app::register_every_form();
    shell::auto_program program(shell::start_arguments::parse_unattended(QApplication::arguments().mid(1)), QString());
    if (!program.start())
        return 1;
    // One run of the synchronisation form with the automatic flag: it runs when shown and
    // releases itself. The error handler ends the program (the running marker then stays).
    QEventLoop loop;
    bool ended_by_handler = false;
    framework::error_handler::set_end_program([&] {
        ended_by_handler = true;
        loop.exit(1);
    });
    const xbase::value autorun(true);
    QPointer<nelvform> form = forms::form_registry::make(QStringLiteral("m_internet"), {&autorun, 1});
    if (form) {
        QObject::connect(form, &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
        form->show();
        loop.exec();
    }
    framework::error_handler::set_end_program({});
    if (ended_by_handler)
        return 1;
    shell::auto_program::unmark_running(folder);
    program.shutdown();
    return 0;
}
