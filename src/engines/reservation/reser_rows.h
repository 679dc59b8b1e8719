// reser_rows: the row steps of a reservation's grids, on the cursors of the data session
// that edits it (the reservation form's, or any form or program that holds the reservation
// tables under their own aliases). They change only buffers: a row appended in this edit
// and removed again is dropped, a stored row is marked deleted; nothing reaches the store
// before the session's save, and a revert throws it all away. They ask nothing and show
// nothing.
//
// They work on the current rows, as the grids leave them: the current s_reser row is the
// head, the current s_reser_p row the path, the current s_reser_bo / s_dates / s_reser_pr
// row the row a remove works on. The cursors keep the orders their owner gave them; walks
// run in the key orders and put the order back.
//
// Cursors (aliases; the reservation context's open_tables opens them all):
//   s_reser, s_reser_p, s_reser_d, s_reser_hq, s_reser_bo, s_attrevent, s_dates, s_reser_pr
//   s_guest_st (stay history; walked in its `ident` order, house = the stay's house)
// A step needs only the cursors it touches; a missing one is db::errc::not_found.
//
// Paths ("stay segments") keep `position` for good: a new path takes the highest position of
// the reservation plus 1. `count` is the display number, 1..n in order of position, and the
// head's `count` the number of paths; every path step renumbers.
#pragma once

#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::reservation {

class reser_rows {
public:
    explicit reser_rows(db::session& s);

    // --- paths ------------------------------------------------------------------------
    // Deletes the current path with its board, day, room-booking, attraction-event ("R") and
    // stay-history rows, renumbers and makes the reservation's first path current. Gives 1;
    // 0 (nothing done) when no path of the current head is current.
    int popup005_1();
    // Adds a path: arrival and departure the current path's arrival (empty when the current
    // path is not the head's), the head's house, identity and stamps. Renumbers, leaves the
    // new path current. Gives 2; 0 (nothing done) when no position is left (path_room).
    int popup005_2();
    // Copies the current path with all its room bookings: the copy starts at the copied
    // path's departure with 0 nights. Renumbers, leaves the copy current. Gives 3; 0 when no
    // path of the current head is current or no position is left.
    int popup005_3();
    // A further path still has a position: positions are three digits of the keys of the
    // path and all its rows, so the highest is 999.
    bool path_room() const;
    static constexpr int last_position = 999;
    // Display numbers of the head's paths 1..n by position; the head's count = n.
    void popup005_renum();
    // The stay-segment menu offers delete only while the head counts more than one path.
    bool may_delete_path() const;
    // True when the current path belongs to the current head.
    bool path_of_head() const;

    // --- board rows -------------------------------------------------------------------
    // Adds a row "0006" on the current board row's date for the current path; leaves the
    // path's first board row current. Gives 2.
    int popup001_2();
    // The current board row is one of the current path's, so a row added from it has a day
    // (a path without board rows gives none; the page refuses the add there).
    bool may_add_board() const;
    // Removes the current board row (an added one: the next key becomes current; a stored
    // one: marked, the next row current). Gives 1; 0 at the end of the rows.
    int popup001_1();
    // Rows added by hand ("0006") may be removed, the main and meal rows not.
    bool may_remove_board() const;

    // --- due dates --------------------------------------------------------------------
    // Adds a manual due date ("95", autoctrl true, the head's stamps); leaves the
    // reservation's first due date current. Gives 2.
    int popup003_2();
    // Removes the current due date, as board rows. Gives 1; 0 at the end of the rows.
    int popup003_1();
    // Only manual due dates ("95") are removed here.
    bool may_remove_date() const;

    // --- price agreements -------------------------------------------------------------
    // Appends a price agreement with the display order `order` (0: its own item id, the end
    // of the list; -1: 0, the top) and leaves it current for the caller to fill. Gives 2.
    int popup013_2(long long order);
    // Removes the current price agreement unless it is locked ("Y"): gives 1, else 0. The
    // current row stays (a dropped added row: the next key).
    int popup013_1();
    bool may_remove_price() const;

private:
    db::cursor& c(const char* alias) const;
    QString head_key() const;        // org + firm + ident of the head
    QString path_key() const;        // head key + STR(position, 3, 0) of the current path
    // The same keys by their fields: org, firm, ident of the head (and the current path's
    // position), the prefix of the head's (the path's) rows in the tables under it.
    std::vector<xbase::value> head_fields() const;
    std::vector<xbase::value> path_fields() const;
    int next_position() const;
    void stamps_from_head(db::cursor& row) const;

    db::session& s_;
};

}  // namespace engines::reservation
