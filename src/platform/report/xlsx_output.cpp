#include "platform/report/xlsx_output.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include "platform/report/cell_grid.h"
#include "platform/report/report_job.h"
#include "platform/xbase/convert.h"

namespace report {

file_result xlsx_output::write(report_job& job, const options& o)
{
    file_result r;
    const std::vector<page> pages = job.collect(o.range, r);
    if (r.stopped || pages.empty())
        return r;
    const std::vector<grid_sheet> sheets = cell_grid::build(pages, o.sheet_per_page);

    // Written beside the target and renamed over it when complete.
    const QString part = o.file + QStringLiteral(".part%1").arg(QRandomGenerator::global()->bounded(1000000));
    const QByteArray part_name = QFile::encodeName(part);
    lxw_workbook* wb = workbook_new(part_name.constData());
    if (!wb) {
        r.error = QStringLiteral("%1: cannot be created").arg(o.file);
        return r;
    }
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* right = workbook_add_format(wb);
    format_set_align(right, LXW_ALIGN_RIGHT);
    int n = 0;
    for (const grid_sheet& s : sheets) {
        ++n;
        const QByteArray name = (o.sheet_per_page ? QStringLiteral("Page %1").arg(n) : QStringLiteral("Sheet1")).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        for (size_t c = 0; c < s.column_x.size(); ++c) {
            const int next = c + 1 < s.column_x.size() ? s.column_x[c + 1] : s.column_x[c] + 10000;
            // About 0.07 inch per character of the default font.
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(4.0, (next - s.column_x[c]) / 700.0), nullptr);
        }
        for (const grid_cell& cell : s.cells) {
            const page_item& it = *cell.item;
            lxw_format* f = it.font.bold ? bold : (it.align == alignment::right ? right : nullptr);
            if (it.value.is_numeric() && it.text.trimmed() == xbase::to_text(it.value).trimmed()) {
                worksheet_write_number(ws, lxw_row_t(cell.row), lxw_col_t(cell.column), it.value.number().to_double(), f);
            } else {
                const QByteArray t = it.text.toUtf8();
                worksheet_write_string(ws, lxw_row_t(cell.row), lxw_col_t(cell.column), t.constData(), f);
            }
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) {
        QFile::remove(part);
        r.error = QStringLiteral("%1: cannot be written").arg(o.file);
        return r;
    }
    if (std::rename(part_name.constData(), QFile::encodeName(o.file).constData()) != 0) {
        QFile::remove(part);
        r.error = QStringLiteral("%1: cannot be replaced").arg(o.file);
        return r;
    }
    r.written = true;
    return r;
}

}  // namespace report
