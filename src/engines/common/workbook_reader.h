// workbook_reader: one sheet of a workbook, by its name (the first sheet for an empty name),
// as rows of cell texts. ".xls" files (the older binary format) are read through freexl,
// ".ods" and every other name as ".xlsx" through libzip and an XML reader, ".csv" (and
// ".txt") as comma- or semicolon-separated UTF-8 text with double quotes. Both give every row from the first, so a sheet's heading row is
// the caller's to skip in either format. Cells that the workbook stores as dates come as
// yyyy-mm-dd (with " hh:mm:ss" when they hold a time), numbers as their shortest text, whole
// numbers without decimals.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace engines {

struct workbook_sheet {
    bool ok = false;
    QString error;                   // the library's or the reader's words
    std::vector<QStringList> rows;   // from row 1; a row's cells from column A, empty ones kept
};

workbook_sheet read_workbook_sheet(const QString& file, const QString& sheet);

}  // namespace engines
