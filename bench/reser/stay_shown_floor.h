// The stay page's fair floor (bench_reser_stay): what the page shows, shown by plain Qt
// widgets. Every box of the page (its line edits, the spinners' and editable pickers' text
// lines among them, and its pickers that take no typing) has a plain box of the same kind at
// the same place, and the room-type grid a plain table of the same columns; a reservation's
// texts are given to them as a plain program would give the texts it made of its rows: a
// text set only where the box shows another, a cell only where it differs (its view told
// of that cell alone).
#pragma once

#include <memory>
#include <vector>

#include <QRect>
#include <QString>
#include <QStringList>

namespace bench::stay {

// A box of the page: a line edit, or a picker that takes no typing (its current text).
struct shown_box {
    bool picker = false;
    QRect geometry;  // on the page
};

// What the page shows of one reservation: each box's text in the order of the boxes, and
// the grid's cells row by row.
struct shown_texts {
    QStringList boxes;
    std::vector<QStringList> grid;
    bool operator==(const shown_texts&) const = default;
};

class shown_floor {
public:
    // A page of the page's size with the boxes at their places and the grid at `grid` with
    // `columns` columns, shown.
    shown_floor(const QRect& page, const std::vector<shown_box>& boxes, const QRect& grid, int columns);
    ~shown_floor();

    // The texts of a reservation shown (a picker's choices are the texts it is given).
    void show(const shown_texts& texts);
    // What the plain widgets show now, in the same order.
    shown_texts shown() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench::stay
