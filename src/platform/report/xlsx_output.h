// Spreadsheets (.xlsx, written by libxlsxwriter): the texts of the rendered pages in cells by
// their rows and columns, numbers as numbers; one sheet for the whole run, or one per page.
#pragma once

#include "platform/report/pdf_output.h"

namespace report {

class xlsx_output {
public:
    struct options {
        QString file;
        page_range range;
        bool sheet_per_page = false;
    };
    static file_result write(report_job& job, const options& o);
};

}  // namespace report
