// Spreadsheets (.xlsx, written by libxlsxwriter): the texts of the rendered pages in cells by
// their rows and columns; one sheet for the whole run, or one per page. A number is stored
// as a number whatever it was printed like, with its picture as the cell's number format,
// so the installation's decimal point and thousands separator never turn it into text.
#pragma once

#include <string>

#include "platform/report/pdf_output.h"
#include "platform/xbase/value.h"

namespace report {

class xlsx_output {
public:
    struct options {
        QString file;
        page_range range;
        bool sheet_per_page = false;
    };
    static file_result write(report_job& job, const options& o);
    // The spreadsheet number format that shows a number as the picture does ("999,999.99"
    // -> "###,##0.00"); without a template the value's own decimals ("0.00").
    static std::string number_format(const xbase::value& v, const QString& picture);
};

}  // namespace report
