// OpenDocument text: each rendered page becomes a table of its texts (rows and columns as
// the spreadsheet output places them), pages separated by page breaks; written by Qt's
// OpenDocument writer.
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
