/*
 * Checks the settings of a run, clears the stop flag and passes the job to the writer, the printer
 * or the preview window that renders it. Both convert and print can end in the PDF writer: print
 * turns to it, or to the preview, when there is no printer and a handler for that question is set.
 * convert finishes the job whether it was refused or written; print finishes it itself just on the
 * path without a printer.
 */
#include "platform/report/converter.h"

#include "platform/report/odt_output.h"
#include "platform/report/preview_window.h"
#include "platform/report/stop_flag.h"
#include "platform/report/xlsx_output.h"

namespace report {

bool converter::knows(const QString& target)
{
    const QString t = target.trimmed().toUpper();
    return t == QLatin1String("PDF") || t == QLatin1String("DOC") || t == QLatin1String("XLS");
}

conversion_result converter::convert(report_job& job, const conversion& c)
{
    conversion_result r;
    const QString t = c.target.trimmed().toUpper();
    const std::optional<page_range> range = page_range::parse(c.range);
    // The first failing test gives the reason. An unreadable range is caught here, so *range below
    // is dereferenced only when it holds a value.
    if (!knows(t))
        r.refusal = QStringLiteral("unknown target \"%1\"").arg(c.target.trimmed());
    else if (!range)
        r.refusal = QStringLiteral("\"%1\" is not a page range").arg(c.range);
    else if (c.append && t != QLatin1String("PDF"))
        r.refusal = QStringLiteral("only a PDF can be appended to");
    else if (c.file.trimmed().isEmpty())
        r.refusal = QStringLiteral("no file name");
    if (!r.refusal.isEmpty()) {
        job.finish();
        return r;
    }
    r.accepted = true;
    stop_flag::clear();
    // knows() let three targets through, so the last branch can only be XLS.
    if (t == QLatin1String("PDF"))
        r.file = pdf_output::write(job, {c.file, *range, c.append, c.protect, c.remove_protection});
    else if (t == QLatin1String("DOC"))
        r.file = odt_output::write(job, {c.file, *range});
    else
        r.file = xlsx_output::write(job, {c.file, *range, c.sheet_per_page});
    job.finish();
    return r;
}

int converter::print(report_job& job, printer_output::mode m, const QString& title)
{
    stop_flag::clear();
    if (printer_output::unattended() || printer_output::has_printer() || !printer_output::no_printer())
        return printer_output::print(job, m, title);
    using choice = printer_output::no_printer_answer::choice;
    const printer_output::no_printer_answer a = printer_output::no_printer()(title);
    if (a.what == choice::preview) {
        preview_window w(job, title);
        w.run();
    } else if (a.what == choice::pdf && !a.file.trimmed().isEmpty()) {
        const file_result r = pdf_output::write(job, {a.file, page_range::all()});
        // A write that was stopped is no error and raises no message.
        if (!r.written && !r.stopped)
            printer_output::printer_error(1958, QStringLiteral("The PDF file %1 could not be written: %2").arg(a.file, r.error));
    }
    job.finish();
    return 0;
}

void converter::preview(std::unique_ptr<report_job> job, const QString& title, QWidget* parent)
{
    if (printer_output::unattended())
        return;
    stop_flag::clear();
    preview_window w(std::move(job), title, parent);
    w.run();
}

}  // namespace report
