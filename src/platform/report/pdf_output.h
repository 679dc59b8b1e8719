// PDF files: the pages of a run drawn by Qt's PDF writer, then, when asked, put behind the
// pages of an existing file and protected, both through libqpdf. Protection allows printing
// only (changing, copying and notes denied) with an empty user password and a random owner
// password that nobody keeps, so the restrictions cannot be lifted with a known password.
// Appending keeps the protection the existing file had, unless the caller asks to remove it
// (or protects the whole file anew). The file appears only when the run is complete: a
// stopped or failed run leaves an existing file as it was.
#pragma once

#include <QString>

#include "platform/report/file_result.h"
#include "platform/report/page_range.h"

namespace report {

class report_job;

class pdf_output {
public:
    struct options {
        QString file;
        page_range range;
        bool append = false;
        bool protect = false;
        bool remove_protection = false;  // an append drops the existing file's protection
    };
    static file_result write(report_job& job, const options& o);
    // Pages of a PDF file (0 when it cannot be read), for callers that check what was written.
    static int page_count(const QString& file);
};

}  // namespace report
