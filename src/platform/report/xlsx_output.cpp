/*
 * Turns the collected pages of a job into a workbook: the pages become grids of cells, and each
 * cell is written as a number with a format or as its printed text. number_format translates a
 * picture into the spreadsheet's own format language and is used for the numeric cells. The result
 * is written to a part file, which is committed only after the workbook has closed without error.
 */
#include "platform/report/xlsx_output.h"

#include <map>
#include <tuple>

#include <xlsxwriter.h>

#include "platform/report/cell_grid.h"
#include "platform/report/part_file.h"
#include "platform/report/report_job.h"
#include "platform/xbase/decimal.h"

namespace report {

namespace {

// A leading "$" or "*" counts as a digit place too, besides the sign or fill that number_format
// puts in front.
bool digit_place(QChar c) { return c == u'9' || c == u'#' || c == u'$' || c == u'*'; }

// A character shown as it stands in a number format.
void literal(std::string& f, QChar c)
{
    if (c == u' ') {
        f += ' ';
        return;
    }
    // The backslash keeps the spreadsheet from reading the character as a format code.
    f += '\\';
    f += QString(c).toStdString();
}

}  // namespace

std::string xlsx_output::number_format(const xbase::value& v, const QString& picture)
{
    QString functions, templ = picture;
    if (picture.startsWith(u'@')) {
        // "@L 9999" splits into the functions "L" and the template "9999"; "@Z" without a blank is
        // all functions and leaves the template empty.
        const qsizetype space = picture.indexOf(u' ');
        functions = (space < 0 ? picture.mid(1) : picture.mid(1, space - 1)).toUpper();
        templ = space < 0 ? QString() : picture.mid(space + 1);
    }
    const bool lead_zeros = functions.contains(u'L');
    std::string f;
    bool places = false;
    for (QChar c : templ)
        places = places || digit_place(c);
    if (places) {
        const qsizetype point = templ.indexOf(u'.');
        const qsizetype int_end = point < 0 ? templ.size() : point;
        // Through "999.99" the value 0.5 thus shows as 0.50, since the format becomes "##0.00".
        qsizetype units = -1;  // the last integer place shows a zero
        for (qsizetype i = 0; i < int_end; ++i)
            if (digit_place(templ[i]))
                units = i;
        if (templ.startsWith(u'$'))
            f += "\\$";
        else if (templ.startsWith(u'*'))
            f += "**";  // the rest of the cell filled with asterisks, as check protection
        bool digits = false;
        for (qsizetype i = 0; i < templ.size(); ++i) {
            const QChar c = templ[i];
            if (i == point)
                f += '.';
            else if (digit_place(c)) {
                // Decimals, and with L all places, are forced to "0"; other integer places use
                // "#", which shows nothing for a leading zero. "@L 9999" gives "0000".
                f += i > int_end || lead_zeros || i == units ? '0' : '#';
                digits = true;
            } else if (c == u',' && i < int_end)
                f += digits ? "," : "";  // a group sign only between places
            else
                literal(f, c);
        }
    } else {
        // Without digit places the scale decides: a value of scale 2 gives "0.00", one of scale 0
        // gives "0".
        const int decimals = v.is_numeric() ? std::min(v.number().scale(), 18) : 0;
        f = decimals > 0 ? "0." + std::string(size_t(decimals), '0') : "0";
    }
    // Format sections stand for positive, negative and zero. "@Z 999" gives "##0;-##0;", whose
    // last section is empty.
    if (functions.contains(u'Z'))
        f = f + ";-" + f + ";";  // zero shows nothing
    return f;
}

file_result xlsx_output::write(report_job& job, const options& o)
{
    file_result r;
    const std::vector<page> pages = job.collect(o.range, r);
    // Returning before the part file exists means a stopped or empty run creates no output.
    if (r.stopped || pages.empty())
        return r;
    const std::vector<grid_sheet> sheets = cell_grid::build(pages, o.sheet_per_page);

    part_file part(o.file);
    lxw_workbook* wb = workbook_new(part.path().constData());
    if (!wb) {
        r.error = QStringLiteral("%1: cannot be created").arg(o.file);
        return r;
    }
    // One format per combination of number format, weight and alignment.
    std::map<std::tuple<std::string, bool, bool>, lxw_format*> formats;
    // The workbook owns the formats, so they are shared by all its sheets and never freed here.
    auto format_of = [&](const std::string& number, bool bold, bool right) -> lxw_format* {
        // A null format means the default one, so plain text needs no entry in the map.
        if (number.empty() && !bold && !right)
            return nullptr;
        lxw_format*& f = formats[{number, bold, right}];
        if (!f) {
            f = workbook_add_format(wb);
            if (bold)
                format_set_bold(f);
            if (right)
                format_set_align(f, LXW_ALIGN_RIGHT);
            if (!number.empty())
                format_set_num_format(f, number.c_str());
        }
        return f;
    };
    int n = 0;
    for (const grid_sheet& s : sheets) {
        ++n;
        // Sheet names must be unique in a workbook, so the fixed name relies on the grid builder
        // giving a single sheet in that mode.
        const QByteArray name = (o.sheet_per_page ? QStringLiteral("Page %1").arg(n) : QStringLiteral("Sheet1")).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        for (size_t c = 0; c < s.column_x.size(); ++c) {
            // A column reaches to the start of the next one: positions 0 and 7000 give 10
            // characters. The last has no neighbour and is taken as 10000 wide; a gap of 1400
            // would give 2 and is raised to 4.
            const int next = c + 1 < s.column_x.size() ? s.column_x[c + 1] : s.column_x[c] + 10000;
            // About 0.07 inch per character of the default font.
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(4.0, (next - s.column_x[c]) / 700.0), nullptr);
        }
        for (const grid_cell& cell : s.cells) {
            const page_item& it = *cell.item;
            const bool bold = it.font.bold, right = it.align == alignment::right;
            // The number comes from the value and not from the printed text, which may hold
            // separators or asterisks.
            if (it.value.is_numeric()) {
                worksheet_write_number(ws, lxw_row_t(cell.row), lxw_col_t(cell.column), it.value.number().to_double(),
                                       format_of(number_format(it.value, it.picture), bold, right));
            } else {
                const QByteArray t = it.text.toUtf8();
                worksheet_write_string(ws, lxw_row_t(cell.row), lxw_col_t(cell.column), t.constData(),
                                       format_of({}, bold, right));
            }
        }
    }
    // Closing writes the file and frees the workbook with its formats; commit must wait for it.
    if (workbook_close(wb) != LXW_NO_ERROR) {
        r.error = QStringLiteral("%1: cannot be written").arg(o.file);
        return r;
    }
    r.written = part.commit(&r.error);
    return r;
}

}  // namespace report
