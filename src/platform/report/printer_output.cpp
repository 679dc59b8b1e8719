/*
 * Prints pages pulled from a source callback, under process-wide settings kept in function-local
 * statics. print checks for a printer, shows the dialog if allowed, then loops over the source,
 * starting the painter with the first page. Failures it detects go to printer_error; the caller
 * sees only the page count.
 */
#include "platform/report/printer_output.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/report/page_painter.h"
#include "platform/report/report_job.h"

Q_LOGGING_CATEGORY(lc_report, "hq.report")

namespace report {

namespace {
printer_output::error_sink& sink()
{
    static printer_output::error_sink s;
    return s;
}
QString& printer_name()
{
    static QString name;
    return name;
}
bool& unattended_flag()
{
    static bool on = false;
    return on;
}
}  // namespace

static printer_output::no_printer_question& question()
{
    static printer_output::no_printer_question q;
    return q;
}

void printer_output::set_error_sink(error_sink s) { sink() = std::move(s); }
void printer_output::set_no_printer_question(no_printer_question q) { question() = std::move(q); }
const printer_output::no_printer_question& printer_output::no_printer() { return question(); }

bool printer_output::has_printer()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty() || !QPrinterInfo::defaultPrinterName().isEmpty();
}
void printer_output::set_printer_name(const QString& name) { printer_name() = name; }
void printer_output::set_unattended(bool on) { unattended_flag() = on; }
bool printer_output::unattended() { return unattended_flag(); }

void printer_output::printer_error(int number, const QString& message)
{
    if (sink())
        sink()(number, message);
    else
        qCWarning(lc_report).noquote() << "printer problem" << number << message;
}

int printer_output::print(report_job& job, mode m, const QString& title)
{
    // Wraps the job as a page source; the finish below follows even a cancelled or failed print,
    // when pages may be left in the job.
    const int n = print([&job](page& p) { return job.next_page(p); }, m, title);
    job.finish();
    return n;
}

int printer_output::print(page_source source, mode m, const QString& title)
{
    if (!has_printer()) {
        printer_error(1958, QStringLiteral("No printer is installed."));
        return 0;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setFullPage(true);
    // Set before the dialog is built, so the dialog starts from the chosen printer.
    if (!printer_name().isEmpty())
        printer.setPrinterName(printer_name());
    if (m == mode::dialog && !unattended()) {
        QPrintDialog dlg(&printer);
        dlg.setWindowTitle(title);
        if (dlg.exec() != QDialog::Accepted)
            return 0;
    }
    QPainter painter;
    page_painter pp;
    page p;
    int pages = 0;
    // Pulled only after the printer check and the dialog, so a cancelled dialog renders no page.
    while (source(p)) {
        // A new size applies to the page that follows, so it is set before begin or newPage.
        if (!printer.setPageSize(QPageSize(QSizeF(p.setup.width / 10000.0, p.setup.height / 10000.0), QPageSize::Inch))) {
            printer_error(124, QStringLiteral("The printer does not take this paper size."));
            break;
        }
        if (pages == 0) {
            if (!painter.begin(&printer)) {
                printer_error(125, QStringLiteral("Printer not ready."));
                return 0;
            }
        } else if (!printer.newPage()) {
            printer_error(125, QStringLiteral("Printer not ready."));
            break;
        }
        // The whole sheet in device pixels, margins included. Each axis gets its own factor: 85000
        // units across a sheet of 5100 pixels (8.5 inches at 600 dpi) scale by 0.06.
        const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
        painter.save();
        painter.scale(full.width() / double(p.setup.width), full.height() / double(p.setup.height));
        pp.paint_units(painter, p);
        painter.restore();
        ++pages;
    }
    // An empty source never starts the painter. After an error on a later page, the pages already
    // drawn are still ended normally and counted.
    if (painter.isActive())
        painter.end();
    return pages;
}

}  // namespace report
