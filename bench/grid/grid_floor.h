// The floor of the list grid (bench_grid): a plain QTableView, its cells as the grid's (row
// height, column widths, no row header, no selection) and painted straight with QPainter,
// over a table model of its own whose rows come from prepared statements on the room table's
// order index, read only as the view asks for them: the first page from the top, a page after
// the last row read as a page down needs it, the last page by a descending read, the rows
// above a row found by key. The view knows the rows read from the top until the bottom is
// asked for; the count is then the table's span of record numbers (two reads of the primary
// key). Each step reads under one read transaction; the rows read are kept while the view
// walks on from them and let go of when it jumps (to the last row, the top, a key).
#pragma once

#include <memory>
#include <vector>

#include <QAbstractItemView>
#include <QByteArray>
#include <QString>

namespace bench {

// What a view shows: the cells of its top row and of its current row.
QByteArray shown(const QAbstractItemView& view);

// Paints what the view shows now, as the screen would.
void paint(QAbstractItemView& view);

class grid_floor {
public:
    // `file` the database holding b_room, the grid's row height and column widths.
    grid_floor(const QString& file, int row_height, const std::vector<int>& widths);
    ~grid_floor();
    bool ok() const;
    // The last round's view and model let go of (before the clock starts, as the grid's
    // form is made before it).
    void fresh();
    // The view made (as the grid is made inside the clock), shown on the first page and
    // painted.
    void open();
    void page_down(int times);
    void jump_to_last();
    void jump_to_top();
    // The row of key org+firm+room (or the first after it) made current and shown.
    void seek(const QByteArray& org, const QByteArray& firm, const QByteArray& room);
    QAbstractItemView& view();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
