// The floor of the bed plan's frame (bench_roomplan's "frame"): one picture of the plan's grid
// painted by hand from its cells as plain data, as the plan's delegate paints a cell (the fill,
// a booked bed's text in its colour and font) and as a table view draws its grid lines, onto a
// picture of the viewport's size filled with the viewport's base.
#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "bench_raw_paint.h"

namespace bench::plan {

struct frame {
    QSize size;
    QColor base, lines;
    bool grid = false;
    std::vector<filled_cell> cells;
    // The last pixel of each row and column shown, and where the lines end (grid_lines).
    std::vector<int> bottoms, rights;
    QPoint end;
};

QImage paint_frame(const frame& f);

}  // namespace bench::plan
