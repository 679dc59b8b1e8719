// The floor of the list grid (bench_grid): a plain QTableView over QSqlQueryModel on the same
// file, its cells as the grid's (row height, column widths), driven as the grid is: opened to
// its first painted page, paged down, to its last row, to its top, and to a row sought by key
// (a binary search over the fetched rows: the model has no seek).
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
    // `file` the database, `rooms` the room table's query, the grid's row height and column
    // widths.
    grid_floor(const QString& file, const QString& rooms, int row_height, const std::vector<int>& widths);
    ~grid_floor();
    bool ok() const;
    // A new model and view on the same connection (before the clock starts, as the grid's
    // form is made before it).
    void fresh();
    // The query set, the view shown and painted.
    void open();
    void page_down(int times);
    void jump_to_last();
    void jump_to_top();
    // The row whose first column is `key` (or the first after it) made current and shown.
    void seek(const QString& key);
    QAbstractItemView& view();

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench
