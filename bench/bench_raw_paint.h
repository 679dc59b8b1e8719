// The raw kit's painting: what a form or a sheet shows, drawn straight with QPainter (texts at
// their places, a grid of cells), the floor of a view's or a report's paint.
#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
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

}  // namespace bench
