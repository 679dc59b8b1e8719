// room_grid_cells: what the cells of the room grid do beyond its buttons. A click on a
// count cell (fill-up beds, beds, a group's beds) chooses that group and books the room for
// it, a right click chooses it and releases the room; a tick in the lock or the mix cell
// changes the row and writes the booking. All of it only while the reservation is edited;
// a locked row is neither booked nor released. The name and the bed numbers are typed over
// their cells, the VIP code and the room type booked chosen there, for a room the path
// holds beds in. The room cell's tooltip is the room's note.
#pragma once

#include <QString>

class QLineEdit;
class QModelIndex;

namespace reservation {

class s_reser_room;

// Connects the grid's cells to their commands (once, when the grid is made).
void attach_cell_commands(s_reser_room& grid);

// The room type booked in the current row (a code of the list, "*" the room's own type,
// blank none): stored and written; a type whose position 85 is "Y" fills the room up with
// fill-up beds, "N" gives them back.
void choose_room_type(s_reser_room& grid, const QString& code);

// A count typed over the count cell `at` (starting with `typed`, else the count it shows):
// Enter or leaving the box sets the row's count of the grid's group to it, Escape drops it.
QLineEdit* edit_count(s_reser_room& grid, const QModelIndex& at, const QString& typed);

// The group a count cell of design column `column` books for; -1 for any other column.
int count_column_group(int column);

// The bed numbers of a room of `beds` beds that no other reservation holds (`others` the
// others' bed numbers, "#"-joined), ascending: one-digit numbers as the digit, the others as
// "/" and two digits; "X" when none is left or the room has neither free beds nor beds of
// this path (`room_open`).
QString free_bed_numbers(const QString& others, int beds, bool room_open);

// The room cell's tooltip: the room (its first six characters) and its note, cut to 247
// characters; the room alone without a note.
QString room_tooltip(const QString& room, const QString& note);

}  // namespace reservation
