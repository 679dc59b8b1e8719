/*
 * Pulls records from the callback one at a time and puts them into a workbook built under a
 * temporary part file. The part file takes the place of the target only after the workbook has
 * been closed without error, so a failed run leaves an existing file alone.
 */
#include "platform/report/sheet_writer.h"

#include <xlsxwriter.h>

#include "platform/report/part_file.h"
#include "platform/xbase/convert.h"

namespace report {

bool sheet_writer::write(const QString& path, const QStringList& names, const std::function<bool(std::vector<xbase::value>&)>& next,
                         QString* error, long long rows_per_sheet)
{
    part_file part(path);
    lxw_workbook* book = workbook_new(part.path().constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_worksheet* sheet = nullptr;
    long long row = 0;
    int sheets = 0;
    // Starts a sheet with the names in row 0 and sets the next free row to 1.
    const auto new_sheet = [&] {
        const QByteArray name = QStringLiteral("Sheet%1").arg(++sheets).toUtf8();
        sheet = workbook_add_worksheet(book, name.constData());
        for (int c = 0; c < names.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), names[c].toUtf8().constData(), nullptr);
        row = 1;
    };
    new_sheet();
    std::vector<xbase::value> values;
    while (true) {
        values.clear();
        if (!next(values))
            break;
        // The test comes before writing: with rows_per_sheet 3, a sheet takes the names and two
        // records, and the third record opens the next sheet.
        if (row >= rows_per_sheet)
            new_sheet();
        for (size_t c = 0; c < values.size(); ++c) {
            const xbase::value& v = values[c];
            const auto r = lxw_row_t(row);
            const auto col = lxw_col_t(c);
            if (v.is_numeric()) {
                // An empty date or datetime matches none of these branches, so its cell stays
                // unwritten.
                worksheet_write_number(sheet, r, col, v.number().to_double(), nullptr);
            } else if (v.is_date() && !v.as_date().empty()) {
                // The workbook stores a date as a plain serial number; the day format makes it
                // show as a date.
                const QDate d = v.as_date().to_qdate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r, col, &dt, day);
            } else if (v.is_datetime() && !v.as_datetime().empty()) {
                const QDateTime t = v.as_datetime().to_qdatetime();
                lxw_datetime dt{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                                double(t.time().second())};
                worksheet_write_datetime(sheet, r, col, &dt, stamp);
            } else if (v.is_logical()) {
                worksheet_write_boolean(sheet, r, col, v.logical(), nullptr);
            } else if (v.is_text()) {
                worksheet_write_string(sheet, r, col, xbase::rtrim(v.text()).toUtf8().constData(), nullptr);
            }
        }
        ++row;
    }
    // libxlsxwriter writes the file here and frees the workbook even on failure, so `book` must
    // not be used afterwards.
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(e));
        return false;
    }
    return part.commit(error);
}

}  // namespace report
