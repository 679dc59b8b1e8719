#include "reports/report_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"

#include "framework/error_handler.h"
#include "framework/forms/export_link.h"
#include "platform/report/printer_output.h"
#include "platform/report/stop_flag.h"
#include "reports/m_export.h"

namespace {

// The form the print was asked from: the active window's form, else the focused widget's.
nelvform* asking_form()
{
    for (QWidget* w : {QApplication::focusWidget(), forms::messages::default_owner()})
        for (; w; w = w->parentWidget())
            if (auto* f = qobject_cast<nelvform*>(w))
                return f;
    return nullptr;
}

// The way the clerk chose for prints without a printer, kept for the rest of the run (0:
// none chosen yet, 1 the preview, 2 a PDF file).
int chosen_without_printer = 0;

// A machine without a printer: the clerk is told so in words at the first print of the run
// and takes the pages to the preview or to a PDF file instead; the later prints go the way
// chosen without asking again (a PDF file still asks for its name). Cancel chooses nothing.
report::printer_output::no_printer_answer ask_without_printer(const QString& title)
{
    using answer = report::printer_output::no_printer_answer;
    nelvform* form = asking_form();
    forms::question q;
    if (form)
        q = forms::messages::msg3box_texts(form->nelv1, QStringLiteral("noprinter"));
    if (!form || q.buttons.value(0) == u"***") {
        q.caption = QStringLiteral("No printer");
        q.message = QStringLiteral("No printer is set up on this computer. Show the pages in the preview, or save them as a PDF file?");
        q.buttons = {QStringLiteral("Preview"), QStringLiteral("PDF file"), QStringLiteral("Cancel")};
    }
    q.source = form ? form->form_name() : QString();
    q.icon = forms::notice_icon::warning;
    const int pressed = chosen_without_printer != 0 ? chosen_without_printer : forms::messages::ask3(q, form);
    if (pressed == 1 || pressed == 2)
        chosen_without_printer = pressed;
    if (pressed == 1)
        return {answer::choice::preview, {}};
    if (pressed != 2)
        return {};
    QString name = title.trimmed().isEmpty() ? QStringLiteral("print") : title.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[^\\w .-]")), QStringLiteral("_"));
    const QString file = QFileDialog::getSaveFileName(form, q.caption, QDir::home().filePath(name + QStringLiteral(".pdf")),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return {};
    return {answer::choice::pdf, file};
}

}  // namespace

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
    chosen_without_printer = 0;
    if (!unattended)
        report::printer_output::set_no_printer_question(ask_without_printer);
    export_link::set([](report::export_request r) { m_export::run(std::move(r)); });
    if (!unattended && qApp)
        qApp->installEventFilter(new report::escape_filter(qApp));
}
