// OpenDocument text (.odt): each rendered page becomes a table of its texts (rows and
// columns as the spreadsheet output places them, each text spanning the columns its element
// covers, so a word processor cuts or wraps it where the PDF does) on a page of its own, with
// the layout's page size and margins, the columns as wide as the layout places them, rows as high as
// the layout's lines and the layout's fonts, so that a word processor lays the document out
// on as many pages as the PDF of the same run.
#pragma once

#include "platform/report/pdf_output.h"

namespace report {

class odt_output {
public:
    struct options {
        QString file;
        page_range range;
    };
    static file_result write(report_job& job, const options& o);
};

}  // namespace report
