#include "frame_floor.h"

#include <QPainter>

namespace bench::plan {

QImage paint_frame(const frame& f)
{
    QImage img(f.size, QImage::Format_ARGB32_Premultiplied);
    img.fill(f.base);
    QPainter p(&img);
    // the text inside a cell: two pixels in from its left, one from its right
    paint_filled_cells(p, f.cells, QMargins(2, 0, 1, 0));
    if (f.grid)
        paint_grid_lines(p, f.bottoms, f.rights, f.end, f.lines);
    return img;
}

}  // namespace bench::plan
