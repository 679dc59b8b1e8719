// The one entry to rendering for callers: a run of layouts goes to a file by target name
// ("PDF", "DOC" = OpenDocument text, "XLS" = .xlsx workbook), to a printer or into the
// preview. Every run clears the stop flag first. A target the converter does not know, a
// page range it cannot read or an append to anything but a PDF is refused before anything
// is rendered.
#pragma once

#include <QString>

#include "platform/report/pdf_output.h"
#include "platform/report/printer_output.h"
#include "platform/report/report_job.h"

class QWidget;

namespace report {

struct conversion {
    QString target;   // "PDF", "DOC", "XLS"
    QString file;
    QString range;    // "1-3,5,9-"; empty = every page
    bool append = false;
    bool protect = false;        // PDF only
    bool sheet_per_page = false; // XLS only
    bool remove_protection = false;  // PDF append: drop the existing file's protection
};

struct conversion_result {
    bool accepted = false;  // false: the settings were refused, nothing rendered
    QString refusal;
    file_result file;
};

class converter {
public:
    static bool knows(const QString& target);
    static conversion_result convert(report_job& job, const conversion& c);
    // Pages printed; see printer_output. On a machine without a printer, the interactive
    // program's answer to the no-printer question: the pages in the preview, or in a PDF
    // file (0 pages printed either way).
    static int print(report_job& job, printer_output::mode m, const QString& title = {});
    // The preview window (modal); the unattended program shows none.
    static void preview(std::unique_ptr<report_job> job, const QString& title, QWidget* parent = nullptr);
};

}  // namespace report
