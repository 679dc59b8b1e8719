// workbook_reader: one sheet of a workbook, by its name (the first sheet for an empty name),
// as rows of cell texts. ".xls" files (the older binary format) are read through freexl,
// ".ods" and every other name as ".xlsx" through libzip and an XML reader, ".csv" (and
// ".txt") as comma- or semicolon-separated text with double quotes, in UTF-8 or UTF-16 (by
// the byte-order mark, or UTF-8 when the bytes are such) or the installation's code page; a
// row holding bytes that encoding cannot read is named in `unreadable` for its caller to
// refuse. Both give every row from the first, so a sheet's heading row is
// the caller's to skip in either format. Cells that the workbook stores as dates come as
// yyyy-mm-dd (with " hh:mm:ss" when they hold a time), numbers as their shortest text, whole
// numbers without decimals.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace engines::common {

struct workbook_sheet {
    bool ok = false;
    QString error;                   // the library's or the reader's words
    std::vector<QStringList> rows;   // from row 1; a row's cells from column A, empty ones kept
    QString encoding;                // of a text file: "UTF-8", "UTF-16" or the code page's name
    std::vector<int> unreadable;     // rows (from 1) with a character the encoding did not read
};

// `code_page`: the installation's, for a text file that is no UTF-8.
workbook_sheet read_workbook_sheet(const QString& file, const QString& sheet,
                                   const QString& code_page = QStringLiteral("windows-1252"));

}  // namespace engines::common
