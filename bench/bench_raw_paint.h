// The raw kit's painting: what a form or a sheet shows, drawn straight with QPainter (texts at
// their places, a grid of cells), the floor of a view's or a report's paint.
#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

namespace bench {

// A text at its place on a page or in a view.
struct placed_text {
    QRectF at;
    QString text;
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
};

inline void paint_texts(QPaintDevice& on, const std::vector<placed_text>& texts, const QFont& font = QFont())
{
    QPainter p(&on);
    p.setFont(font);
    for (const placed_text& t : texts)
        p.drawText(t.at, t.flags, t.text);
}

// A grid of rows of cells `widths` wide and `height` high from the top left: each cell's
// text clipped to it, a line under each row, as a plain list view paints its visible rows.
inline void paint_cells(QPaintDevice& on, const std::vector<std::vector<QString>>& rows, const std::vector<int>& widths, int height,
                        const QFont& font = QFont())
{
    QPainter p(&on);
    p.setFont(font);
    const QColor line(Qt::lightGray);
    int y = 0;
    for (const std::vector<QString>& r : rows) {
        int x = 0;
        for (size_t c = 0; c < r.size() && c < widths.size(); ++c) {
            p.drawText(QRect(x + 2, y, widths[c] - 4, height), Qt::AlignLeft | Qt::AlignVCenter, r[c]);
            x += widths[c];
        }
        p.setPen(line);
        p.drawLine(0, y + height - 1, x, y + height - 1);
        p.setPen(Qt::black);
        y += height;
    }
}

// A cell of a table as its view paints it: the rectangle filled, then its text on one line,
// left and centred in height, in the cell's colour and font (the painter's where it has none).
struct filled_cell {
    QRect at;
    QColor fill, pen;
    QString text;
    std::optional<QFont> font;
};

// The cells filled and their texts drawn inside the rectangles less `inset`.
inline void paint_filled_cells(QPainter& p, const std::vector<filled_cell>& cells, const QMargins& inset)
{
    for (const filled_cell& c : cells) {
        p.fillRect(c.at, c.fill);
        if (c.text.isEmpty())
            continue;
        p.save();
        if (c.font)
            p.setFont(*c.font);
        p.setPen(c.pen.isValid() ? c.pen : QColor(0, 0, 0));
        p.drawText(c.at - inset, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, c.text);
        p.restore();
    }
}

// A table's grid lines as a table view draws them, one pixel wide: across at each row's last
// pixel `bottoms` from the left edge to `end.x()`, down at each column's last pixel `rights`
// from the top to `end.y()`.
inline void paint_grid_lines(QPainter& p, const std::vector<int>& bottoms, const std::vector<int>& rights, const QPoint& end,
                             const QColor& colour)
{
    p.save();
    p.setPen(colour);
    for (int y : bottoms)
        p.drawLine(0, y, end.x(), y);
    for (int x : rights)
        p.drawLine(x, 0, x, end.y());
    p.restore();
}

}  // namespace bench
