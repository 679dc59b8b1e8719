/*
 * Lays the text items of pages out as sheets of rows, columns and spanning cells. For each sheet
 * it first gathers the distinct left edges as columns, then sorts each page's texts into rows and
 * cells, and last widens the cells. Cells point at the caller's items, so the pages must outlive
 * the result. No pages give no sheets.
 */
#include "platform/report/cell_grid.h"

#include <algorithm>
#include <set>

namespace report {

std::vector<grid_sheet> cell_grid::build(std::span<const page> pages, bool sheet_per_page)
{
    std::vector<grid_sheet> sheets;
    size_t i = 0;
    while (i < pages.size()) {
        const size_t end = sheet_per_page ? i + 1 : pages.size();
        grid_sheet s;
        std::set<int> xs;
        for (size_t k = i; k < end; ++k)
            for (const page_item& it : pages[k].items)
                if (it.type == element_type::text && !it.text.isEmpty())
                    xs.insert(it.rect.left());
        // The set delivers the edges sorted and without duplicates, as lower_bound needs; the same
        // filter below means that each text finds its exact edge.
        s.column_x.assign(xs.begin(), xs.end());
        for (size_t k = i; k < end; ++k) {
            std::vector<const page_item*> texts;
            for (const page_item& it : pages[k].items)
                if (it.type == element_type::text && !it.text.isEmpty())
                    texts.push_back(&it);
            // Puts texts of one place next to each other, so comparing with the last cell finds
            // them; being stable, it lets the first on the page supply the cell.
            std::stable_sort(texts.begin(), texts.end(), [](const page_item* a, const page_item* b) {
                return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
            });
            int last_top = -1;
            for (const page_item* it : texts) {
                // Only an equal top shares a row: tops 100 and 101 make two.
                if (it->rect.top() != last_top) {
                    ++s.rows;
                    last_top = it->rect.top();
                    s.row_top.push_back(last_top);
                    s.row_bottom.push_back(it->rect.top() + it->rect.height());
                }
                s.row_bottom.back() = std::max(s.row_bottom.back(), it->rect.top() + it->rect.height());
                const int col = int(std::lower_bound(s.column_x.begin(), s.column_x.end(), it->rect.left()) - s.column_x.begin());
                // Two texts starting at the same place of one row share the cell.
                if (!s.cells.empty() && s.cells.back().row == s.rows - 1 && s.cells.back().column == col)
                    continue;
                s.cells.push_back({s.rows - 1, col, 1, it});
            }
        }
        for (size_t c = 0; c < s.cells.size(); ++c) {
            grid_cell& cell = s.cells[c];
            const bool next_in_row = c + 1 < s.cells.size() && s.cells[c + 1].row == cell.row;
            // A cell may widen up to the next one in its row. With columns at 0, 100 and 200, a
            // text at 0 of width 150 spans 2, but only 1 when column 1 is occupied.
            const int limit = next_in_row ? s.cells[c + 1].column : int(s.column_x.size());
            const int right = cell.item->rect.left() + cell.item->rect.width();
            while (cell.column + cell.span < limit && s.column_x[size_t(cell.column + cell.span)] < right)
                ++cell.span;
        }
        sheets.push_back(std::move(s));
        i = end;
    }
    return sheets;
}

}  // namespace report
