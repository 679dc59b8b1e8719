// Text of rendered pages placed in rows and columns, for the outputs that are tables
// (spreadsheets, text documents): every distinct left edge of a text is a column, every
// distinct top edge on a page a row; the rows of later pages follow those of earlier ones
// unless each page is a sheet of its own. A text spans the columns that start under it, up
// to the next text of its row, so an output that cuts a cell's text at its edge shows what
// the layout's element holds.
#pragma once

#include <span>
#include <vector>

#include "platform/report/page.h"

namespace report {

struct grid_cell {
    int row = 0;
    int column = 0;
    int span = 1;                     // columns covered, from `column`
    const page_item* item = nullptr;  // into the pages given to build
};

struct grid_sheet {
    std::vector<int> column_x;   // left edges, layout units
    int rows = 0;
    std::vector<int> row_top;     // top edge of each row, layout units
    std::vector<int> row_bottom;  // lowest bottom edge of the row's texts
    std::vector<grid_cell> cells;  // by row, then column
};

// The cells point into the pages, which must outlive the sheets: a span over the caller's
// pages, never a temporary copy.
class cell_grid {
public:
    static std::vector<grid_sheet> build(std::span<const page> pages, bool sheet_per_page);
    static std::vector<grid_sheet> build(std::vector<page>&& pages, bool sheet_per_page) = delete;
};

}  // namespace report
