#include "platform/report/odt_output.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

#include "platform/report/cell_grid.h"
#include "platform/report/report_job.h"

namespace report {

file_result odt_output::write(report_job& job, const options& o)
{
    file_result r;
    const std::vector<page> pages = job.collect(o.range, r);
    if (r.stopped || pages.empty())
        return r;
    QTextDocument doc;
    QTextCursor cur(&doc);
    bool first = true;
    for (const page& p : pages) {
        const std::vector<grid_sheet> grid = cell_grid::build({p}, true);
        const grid_sheet& s = grid.front();
        if (!first) {
            QTextBlockFormat brk;
            brk.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cur.insertBlock(brk);
        }
        first = false;
        if (s.rows == 0 || s.column_x.empty())
            continue;
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setCellPadding(2);
        QTextTable* t = cur.insertTable(s.rows, int(s.column_x.size()), tf);
        for (const grid_cell& c : s.cells) {
            QTextCursor cc = t->cellAt(c.row, c.column).firstCursorPosition();
            QTextCharFormat cf;
            cf.setFontFamilies({c.item->font.family});
            cf.setFontPointSize(c.item->font.size);
            cf.setFontWeight(c.item->font.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(c.item->font.italic);
            cf.setFontUnderline(c.item->font.underline);
            cf.setForeground(c.item->color);
            QTextBlockFormat bf;
            bf.setAlignment(c.item->align == alignment::right    ? Qt::AlignRight
                            : c.item->align == alignment::center ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft);
            cc.setBlockFormat(bf);
            cc.insertText(c.item->text, cf);
        }
        cur.movePosition(QTextCursor::End);
    }
    // The writer closes its device when done, so it writes to memory first.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter w(&buffer, "odf");
    if (!w.write(&doc)) {
        r.error = QStringLiteral("%1: the document could not be written").arg(o.file);
        return r;
    }
    QSaveFile f(o.file);
    if (!f.open(QIODevice::WriteOnly) || f.write(buffer.data()) != buffer.data().size() || !f.commit()) {
        r.error = QStringLiteral("%1: %2").arg(o.file, f.errorString());
        return r;
    }
    r.written = true;
    return r;
}

}  // namespace report
