// room_grid_headers: what the headers of the room grid do. A click on a place header orders
// the rooms by building, on the type header by beds, on the free header by free beds, on
// the room header between own rooms first and room codes; a click on a count header chooses
// the group the commands book for. A click that ends the resize or move of a column changes
// nothing. A right click on a place header opens the room filter dialog.
#pragma once

#include <QString>

namespace reservation {

class s_reser_room;

// Connects the grid's header to its commands (once, when the grid is made).
void attach_header_commands(s_reser_room& grid);

// The order a header click on column `column` (0-based, design order) asks for, given the
// order in force; empty when the column orders nothing or the order stays.
QString header_order(int column, const QString& order);

}  // namespace reservation
